#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/desktop/desktop_settings_tile.h"
#include "vexarin_ai/features/desktop/quick_ask_layer.h"
#include "vexarin_ai/features/settings/desktop_bridge_view.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "vexarin_ai/tests/support/fake_desktop_host.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lumaroq::test {

struct DesktopViewsTest : ::testing::Test {
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    FakeDesktopHost host;
    DesktopController controller {host, std::make_shared<VexarinSecureStore>(storage)};
};

TEST_F(DesktopViewsTest, QuickAskLayerWithoutAControllerIsItsChild)
{
    auto *child = new QLabel(QStringLiteral("app"));
    QuickAskLayer layer(nullptr, child);
    layer.resize(800, 600);
    layer.show();
    EXPECT_EQ(child->size(), QSize(800, 600));
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(layer.view());
}

TEST_F(DesktopViewsTest, QuickAskLayerKeepsTheAppAtItsFullSizeWhileCompact)
{
    auto *child = new QLabel(QStringLiteral("app"));
    QuickAskLayer layer(&controller, child);
    layer.resize(1100, 780);
    layer.show();
    controller.openQuickAsk();
    layer.resize(640, 150);
    ASSERT_TRUE(layer.view());
    EXPECT_FALSE(child->isVisible()) << "hidden, yet kept";
    EXPECT_EQ(child->size(), QSize(1100, 780)) << "nothing reflows into the small window";
    auto *field = layer.view()->findChild<QLineEdit *>(QStringLiteral("quick-ask-field"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());

    controller.cancelQuickAsk();
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->size(), QSize(1100, 780)) << "still the full size while the window has not grown back";
    layer.resize(1000, 700);
    EXPECT_EQ(child->size(), QSize(1000, 700));
}

TEST_F(DesktopViewsTest, ThePromptSubmitsOnlyAQuestionAndEscapeCancels)
{
    QuickAskLayer layer(&controller, new QLabel(QStringLiteral("app")));
    layer.resize(640, 150);
    layer.show();
    controller.openQuickAsk();
    auto *field = layer.view()->findChild<QLineEdit *>(QStringLiteral("quick-ask-field"));
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(controller.quickAskActive()) << "a blank prompt stays open";
    EXPECT_FALSE(controller.requests());

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(controller.quickAskActive());

    controller.openQuickAsk();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    field = layer.view()->findChild<QLineEdit *>(QStringLiteral("quick-ask-field"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty()) << "the prompt starts empty every time";
    QTest::keyClicks(field, QStringLiteral(" when is the review? "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(controller.requests());
    EXPECT_EQ(std::get<QuickAskRequest>(*controller.requests()).text, "when is the review?");
}

TEST_F(DesktopViewsTest, TheTileFollowsTheSettingsAndShowsTheHotKeyFailure)
{
    host.registerFailure = ChannelFailure(QStringLiteral("taken"), QStringLiteral("held by another program"));
    await(controller.start({}, {}));
    DesktopSettingsTile tile(controller);
    auto *error = tile.findChild<QLabel *>(QStringLiteral("setting-quick-ask-error"));
    auto *choice = tile.findChild<QComboBox *>(QStringLiteral("setting-quick-ask-shortcut"));
    auto *quickAsk = tile.findChild<HouseSwitch *>(QStringLiteral("setting-quick-ask"));
    auto *close = tile.findChild<HouseSwitch *>(QStringLiteral("setting-close-to-tray"));
    ASSERT_TRUE(error && choice && quickAsk && close);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), "Could not register Alt+Space: held by another program");
    EXPECT_EQ(choice->count(), 4);
    EXPECT_EQ(choice->currentText(), "Alt+Space");

    close->click();
    EXPECT_FALSE(controller.closeToTray());
    quickAsk->click();
    await(controller.applyHotKey());
    EXPECT_FALSE(controller.quickAskEnabled());
    EXPECT_FALSE(choice->isEnabled()) << "no choice while quick ask is off";
    EXPECT_TRUE(error->isHidden()) << "switching it off removes the failure line";
}

struct DesktopBridgeViewTest : AssistantApiFixture {
    VexarinSecureStore bridgeStore {std::make_shared<InMemorySecureStorage>()};
    std::unique_ptr<DeviceService> device;

    void SetUp() override
    {
        AssistantApiFixture::SetUp();
        DeviceServiceOptions options;
        options.accountKey = QStringLiteral("acct-1");
        options.hostName = QStringLiteral("Test PC");
        options.probe = [](int) -> QCoro::Task<bool> { co_return false; };
        device = std::make_unique<DeviceService>(*api, bridgeStore, QString::fromStdString(service.baseUrl()) + "/api",
                                                 httpTransport(http), options);
    }
    void TearDown() override
    {
        if (device)
            await(device->stop());
    }

    template<typename T>
    static T *find(const QWidget &view, const QString &key)
    {
        return view.findChild<T *>(key);
    }
};

TEST_F(DesktopBridgeViewTest, UnpairedItOffersPairingOnceRestoredAndAlwaysTheSetupCards)
{
    DesktopBridgeView view(*device);
    auto *pair = find<QPushButton>(view, QStringLiteral("bridge-pair"));
    ASSERT_TRUE(pair);
    EXPECT_FALSE(pair->isEnabled()) << "not before the restore";
    await(device->restore());
    pair = find<QPushButton>(view, QStringLiteral("bridge-pair"));
    ASSERT_TRUE(pair);
    EXPECT_TRUE(pair->isEnabled());
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("bridge-pairing"))->text(), "This PC is not paired with your account.");
    EXPECT_FALSE(find<QWidget>(view, QStringLiteral("bridge-card-blender")));
    EXPECT_FALSE(find<QWidget>(view, QStringLiteral("bridge-local-files-card")));
    for (const char *key : {"bridge-open-addon", "bridge-open-rhino-plugin", "bridge-open-sketchup-plugin"})
        EXPECT_TRUE(find<QPushButton>(view, QString::fromLatin1(key))) << key;
}

TEST_F(DesktopBridgeViewTest, PairedItShowsTheLinkServersAndFolders)
{
    await(device->restore());
    await(device->pair());
    QStringList picked {QString()};
    DesktopBridgeView view(*device, {.pickWorkspaceFolder = [&picked]() -> std::optional<QString> {
        return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked.takeFirst());
    }});
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("bridge-pairing"))->text(), "Paired as Test PC");
    EXPECT_EQ(find<QLabel>(view, QStringLiteral("bridge-status"))->text(), "Turn on a server below to start the bridge.");

    await(device->setServerEnabled(QStringLiteral("blender"), true));
    auto *reach = find<QLabel>(view, QStringLiteral("bridge-blender-reachable"));
    ASSERT_TRUE(reach) << "an enabled server shows whether its application answers";
    EXPECT_TRUE(reach->text().startsWith("Blender is not reachable."));

    await(device->setLocalFilesEnabled(true));
    EXPECT_TRUE(find<QLabel>(view, QStringLiteral("bridge-no-workspaces")));
    find<QPushButton>(view, QStringLiteral("bridge-add-workspace"))->click();
    EXPECT_TRUE(device->workspaces().isEmpty()) << "an empty pick adds nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DesktopBridgeViewTest, AllowingCodeAsksFirstAndACancelChangesNothing)
{
    await(device->restore());
    await(device->pair());
    DesktopBridgeView view(*device);
    view.resize(800, 1200);
    view.show();
    auto *allow = find<HouseSwitch>(view, QStringLiteral("bridge-allow-code-rhino"));
    ASSERT_TRUE(allow);
    allow->click();
    EXPECT_FALSE(allow->isChecked()) << "not before the warning's yes";
    QWidget *cancel = nullptr;
    spinUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((cancel = w->findChild<QPushButton *>(QStringLiteral("bridge-allow-code-cancel"))))
                return true;
        return (cancel = view.findChild<QPushButton *>(QStringLiteral("bridge-allow-code-cancel"))) != nullptr;
    });
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(device->dangerousAllowed(QStringLiteral("rhino")));
}

// Every folder has a Remove: a reader hears which folder each one removes, and the tip stays short.
TEST_F(DesktopBridgeViewTest, EachFoldersRemoveSaysWhichFolderItRemoves)
{
    await(device->restore());
    await(device->pair());
    DesktopBridgeView view(*device);
    await(device->setLocalFilesEnabled(true));
    const QStringList folders {QStringLiteral("/home/ada/work"), QStringLiteral("/home/ada/photos")};
    for (const QString &folder : folders)
        await(device->addWorkspace(folder));
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        auto *remove = find<QToolButton>(view, QStringLiteral("bridge-remove-workspace-") + folder);
        ASSERT_TRUE(remove);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(remove)->text(QAccessible::Name).toStdString(),
                  "Remove folder " + folder.toStdString());
        EXPECT_EQ(remove->toolTip().toStdString(), "Remove folder");
    }
}

// Pair and Unpair used by keyboard keep it on the pairing card's button through the wait and the change they ask for,
// where it went down the list to the first setup card's link before.
TEST_F(DesktopBridgeViewTest, PairAndUnpairByKeyboardKeepItOnTheCardsButton)
{
    await(device->restore());
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *view = new DesktopBridgeView(*device);
    column->addWidget(view);
    window.resize(900, 1400);
    window.show();
    QApplication::setActiveWindow(&window);
    struct Step { const char *from; const char *to; };
    for (const Step &step : {Step {"bridge-pair", "bridge-unpair"}, Step {"bridge-unpair", "bridge-pair"}}) {
        SCOPED_TRACE(step.from);
        auto *button = find<QPushButton>(*view, QString::fromLatin1(step.from));
        ASSERT_TRUE(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] {
            auto *now = find<QPushButton>(*view, QString::fromLatin1(step.to));
            return now && now->isEnabled() && QApplication::focusWidget() == now;
        })) << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                            : std::string("nothing"));
    }
}

} // namespace lumaroq::test
