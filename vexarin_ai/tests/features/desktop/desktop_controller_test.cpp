#include "vexarin_ai/features/desktop/desktop_controller.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_ai/tests/support/fake_desktop_host.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lumaroq::test {

namespace {

NoticeLabels englishNotices()
{
    return NoticeLabels {
        .appTitle = QStringLiteral("Lumaroq"),
        .answerReady = QStringLiteral("Your answer is ready"),
        .taskFinished = QStringLiteral("Task finished"),
        .taskFailed = QStringLiteral("Task failed"),
        .approvalNeeded = [](const QString &tool) { return QStringLiteral("Approval needed: ") + tool; },
    };
}

const TrayLabels englishTray {QStringLiteral("Lumaroq"), QStringLiteral("Open Lumaroq"), QStringLiteral("New chat"),
                              QStringLiteral("Quit")};

} // namespace

struct DesktopControllerTest : ::testing::Test {
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<VexarinSecureStore> store = std::make_shared<VexarinSecureStore>(storage);
    FakeDesktopHost host;
    std::unique_ptr<DesktopController> controller = std::make_unique<DesktopController>(host, store);

    void start() { await(controller->start(englishTray, englishNotices())); }
    QString stored(const char *key) const { return storage->entries().value(QString::fromLatin1(key)); }
};

TEST_F(DesktopControllerTest, StoredSettingsAreReadWithEverythingOnByDefault)
{
    struct Case {
        const char *why;
        std::optional<QString> closeToTray, notify, quickAsk, shortcut;
        bool expectClose, expectNotify, expectQuickAsk;
        QuickAskShortcut expectShortcut;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, {}, {}, true, true, true, QuickAskShortcut::altSpace},
        {"only \"0\" switches off", QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("1"),
         QStringLiteral("ctrl+shift+space"), true, false, true, QuickAskShortcut::ctrlShiftSpace},
        {"an unknown shortcut is Alt+Space", QStringLiteral("0"), {}, QStringLiteral("0"), QStringLiteral("Ctrl+Space"),
         false, true, false, QuickAskShortcut::altSpace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        auto fresh = std::make_shared<InMemorySecureStorage>();
        const auto put = [&](const char *key, const std::optional<QString> &value) {
            if (value)
                fresh->put(QString::fromLatin1(key), *value);
        };
        put(DesktopController::closeToTrayKey, c.closeToTray);
        put(DesktopController::notifyKey, c.notify);
        put(DesktopController::quickAskKey, c.quickAsk);
        put(DesktopController::shortcutKey, c.shortcut);
        DesktopController d(host, std::make_shared<VexarinSecureStore>(fresh));
        QSignalSpy changed(&d, &DesktopController::changed);
        await(d.restoreSettings());
        EXPECT_EQ(d.closeToTray(), c.expectClose);
        EXPECT_EQ(d.notifyWhenDone(), c.expectNotify);
        EXPECT_EQ(d.quickAskEnabled(), c.expectQuickAsk);
        EXPECT_EQ(d.shortcut(), c.expectShortcut);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(DesktopControllerTest, AFailingStoreKeepsTheDefaultsAndDropsWrites)
{
    storage->put(QString::fromLatin1(DesktopController::closeToTrayKey), QStringLiteral("0"));
    storage->setFailing(InMemorySecureStorage::Operation::read, true);
    storage->setFailing(InMemorySecureStorage::Operation::write, true);
    QSignalSpy changed(controller.get(), &DesktopController::changed);
    await(controller->restoreSettings());
    EXPECT_TRUE(controller->closeToTray());
    EXPECT_EQ(changed.count(), 1) << "listeners hear of a failed restore too";
    await(controller->setCloseToTray(false));
    EXPECT_FALSE(controller->closeToTray()) << "the setting holds for this run";
}

TEST_F(DesktopControllerTest, SettersStoreTheirValues)
{
    start();
    await(controller->setCloseToTray(false));
    await(controller->setNotifyWhenDone(false));
    await(controller->setShortcut(QuickAskShortcut::ctrlAltSpace));
    await(controller->setQuickAskEnabled(false));
    EXPECT_EQ(stored(DesktopController::closeToTrayKey), "0");
    EXPECT_EQ(stored(DesktopController::notifyKey), "0");
    EXPECT_EQ(stored(DesktopController::shortcutKey), "ctrl+alt+space");
    EXPECT_EQ(stored(DesktopController::quickAskKey), "0");
    EXPECT_FALSE(host.hotKey) << "quick ask off leaves no hot key";

    const int writes = storage->calls(InMemorySecureStorage::Operation::write);
    await(controller->setShortcut(QuickAskShortcut::ctrlAltSpace));
    EXPECT_EQ(storage->calls(InMemorySecureStorage::Operation::write), writes) << "the same shortcut changes nothing";
}

TEST_F(DesktopControllerTest, StartInstallsTheTrayTakesTheCloseAndRegistersTheShortcut)
{
    start();
    ASSERT_TRUE(host.tray);
    EXPECT_EQ(host.tray->open, "Open Lumaroq");
    EXPECT_TRUE(host.closeHandler);
    EXPECT_EQ(host.hotKey, QuickAskShortcut::altSpace);
    EXPECT_FALSE(controller->hotKeyError());

    host.hotKeyAction();
    EXPECT_TRUE(controller->quickAskActive()) << "the hot key opens quick ask";
    host.hotKeyAction();
    EXPECT_FALSE(controller->quickAskActive()) << "and closes it again";

    host.trayNewChat();
    ASSERT_TRUE(controller->requests());
    EXPECT_TRUE(std::holds_alternative<NewChatRequest>(*controller->requests()));
    host.trayQuit();
    EXPECT_TRUE(controller->quitting());
    EXPECT_EQ(host.quits, 1);
}

TEST_F(DesktopControllerTest, AShortcutThatCannotBeRegisteredKeepsItsFailureUntilQuickAskIsOff)
{
    host.registerFailure = ChannelFailure(QStringLiteral("taken"), QStringLiteral("another program already uses this combination"));
    start();
    EXPECT_EQ(controller->hotKeyError(), "another program already uses this combination");
    host.registerFailure = ChannelFailure(QStringLiteral("1409"));
    await(controller->setShortcut(QuickAskShortcut::ctrlSpace));
    EXPECT_EQ(controller->hotKeyError(), "1409") << "a failure without a message shows its code";
    await(controller->setQuickAskEnabled(false));
    EXPECT_FALSE(controller->hotKeyError());
}

TEST_F(DesktopControllerTest, QuickShortcutChangesNeverLeaveAStrayKey)
{
    start();
    host.registerDelay = 30ms;
    // Not awaited one by one: the tile's changes come as fast as the user clicks.
    auto a = controller->setShortcut(QuickAskShortcut::ctrlSpace);
    auto b = controller->setShortcut(QuickAskShortcut::ctrlShiftSpace);
    auto c = controller->setQuickAskEnabled(false);
    auto d = controller->setQuickAskEnabled(true);
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    await(std::move(d));
    await(controller->applyHotKey());
    EXPECT_EQ(host.hotKey, QuickAskShortcut::ctrlShiftSpace);
    EXPECT_EQ(host.registered, 1);
    EXPECT_EQ(host.mostRegistered, 1);
}

TEST_F(DesktopControllerTest, NoticesShowOnlyInTheBackgroundAndNotForQuickAnswers)
{
    struct Case {
        const char *why;
        bool visible, minimized, focused;
        TurnNoticeKind kind;
        std::chrono::milliseconds elapsed;
        bool shown;
    };
    const Case cases[] = {
        {"answer of 9.9 s while minimised", true, true, false, TurnNoticeKind::answer, 9900ms, false},
        {"answer of 10 s while minimised", true, true, false, TurnNoticeKind::answer, 10000ms, true},
        {"answer of 10 s while hidden", false, false, false, TurnNoticeKind::answer, 10000ms, true},
        {"answer of 10 s, visible without focus", true, false, false, TurnNoticeKind::answer, 10000ms, true},
        {"answer while the window has the focus", true, false, true, TurnNoticeKind::answer, 60000ms, false},
        {"a task needs no time", false, false, false, TurnNoticeKind::taskSucceeded, 0ms, true},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        host.notifications.clear();
        host.visible = c.visible;
        host.minimized = c.minimized;
        host.focused = c.focused;
        controller->notice(TurnNotice {.kind = c.kind, .conversationId = QStringLiteral("c1"),
                                       .text = QStringLiteral("Done"), .elapsed = c.elapsed});
        QCoreApplication::processEvents();
        EXPECT_EQ(host.notifications.size(), c.shown ? 1 : 0);
    }
    host.notifications.clear();
    await(controller->setNotifyWhenDone(false));
    controller->notice(TurnNotice {.kind = TurnNoticeKind::taskFailed});
    EXPECT_TRUE(host.notifications.isEmpty()) << "the setting off shows nothing";
}

TEST_F(DesktopControllerTest, NoticeTitlesAndBodies)
{
    struct Case {
        const char *why;
        TurnNotice notice;
        const char *title;
        const char *body;
    };
    const Case cases[] = {
        {"a heading's text", {.kind = TurnNoticeKind::answer, .title = QStringLiteral("  Plans "),
                              .text = QStringLiteral("## Done\n\n**bold** words"), .elapsed = 12s},
         "Plans", "Done"},
        {"only blank lines", {.kind = TurnNoticeKind::answer, .text = QStringLiteral(" \n\t\n"), .elapsed = 12s},
         "Lumaroq", "Your answer is ready"},
        {"an approval without a tool", {.kind = TurnNoticeKind::approval}, "Lumaroq", "Approval needed: "},
        {"an approval", {.kind = TurnNoticeKind::approval, .tool = QStringLiteral("write_file")}, "Lumaroq",
         "Approval needed: write_file"},
        {"a failed task", {.kind = TurnNoticeKind::taskFailed}, "Lumaroq", "Task failed"},
    };
    controller->notice(TurnNotice {.kind = TurnNoticeKind::taskFailed});
    EXPECT_TRUE(host.notifications.isEmpty()) << "nothing before start";
    start();
    host.visible = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        host.notifications.clear();
        controller->notice(c.notice);
        ASSERT_EQ(host.notifications.size(), 1);
        EXPECT_EQ(host.notifications[0].title, c.title);
        EXPECT_EQ(host.notifications[0].body, c.body);
    }
}

TEST_F(DesktopControllerTest, ClickingANotificationOpensItsConversation)
{
    start();
    host.visible = false;
    controller->notice(TurnNotice {.kind = TurnNoticeKind::taskSucceeded, .conversationId = QStringLiteral("c7")});
    ASSERT_EQ(host.notifications.size(), 1);
    host.notifications[0].onClick();
    EXPECT_TRUE(host.visible);
    ASSERT_TRUE(controller->requests());
    const auto *open = std::get_if<OpenConversationRequest>(controller->requests().get());
    ASSERT_TRUE(open);
    EXPECT_EQ(open->conversationId, "c7");
}

TEST(NoticeSnippetTest, FirstLineWithoutMarks)
{
    const QString long121 = QString(118, QLatin1Char('a')) + QStringLiteral(" bcd");
    struct Case {
        const char *why;
        QString text;
        QString snippet;
    };
    const Case cases[] = {
        {"heading, then bold", QStringLiteral("## Done\n\n**bold** words"), QStringLiteral("Done")},
        {"quote", QStringLiteral(">quoted `code`"), QStringLiteral("quoted code")},
        {"list item", QStringLiteral("  - item  with   gaps"), QStringLiteral("item with gaps")},
        {"numbered item", QStringLiteral("12) step"), QStringLiteral("step")},
        {"a hash without a blank stays", QStringLiteral("#tag"), QStringLiteral("#tag")},
        {"seven hashes are no heading", QStringLiteral("####### x"), QStringLiteral("####### x")},
        {"only a mark is empty", QStringLiteral("- \n***\ntext"), QStringLiteral("text")},
        {"exactly 120", QString(120, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
        {"longer lines are cut", long121, QString(118, QLatin1Char('a')) + QChar(0x2026)},
        {"nothing left", QStringLiteral("\n \n"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(noticeSnippet(c.text), c.snippet);
    }
}

TEST(QuickAskBoundsTest, CentredInTheTopThird)
{
    EXPECT_EQ(quickAskBounds(QRect(0, 0, 1920, 1040)), QRect(640, 98, 640, 150));
    EXPECT_EQ(quickAskBounds(QRect(1920, 40, 1280, 300)), QRect(2240, 40, 640, 150)) << "never above the top";
    EXPECT_EQ(quickAskBounds(QRect(0, 0, 500, 100)), QRect(0, 0, 500, 100)) << "never larger than the area";
}

TEST_F(DesktopControllerTest, QuickAskGivesTheWindowBackAsItWas)
{
    start();
    const QRect before = host.windowBounds;
    host.maximized = true;
    controller->openQuickAsk();
    EXPECT_TRUE(controller->quickAskActive());
    EXPECT_TRUE(host.compact);
    EXPECT_EQ(host.windowBounds, quickAskBounds(*host.workArea));
    controller->cancelQuickAsk();
    EXPECT_FALSE(controller->quickAskActive());
    EXPECT_FALSE(host.compact);
    EXPECT_TRUE(host.maximized);
    EXPECT_EQ(host.windowBounds, before);

    host.maximized = false;
    host.visible = false;
    controller->openQuickAsk();
    EXPECT_TRUE(host.visible);
    controller->cancelQuickAsk();
    EXPECT_FALSE(host.visible) << "a window from the tray goes back to the tray";

    host.visible = true;
    host.minimized = true;
    controller->openQuickAsk();
    EXPECT_FALSE(host.minimized);
    controller->cancelQuickAsk();
    EXPECT_TRUE(host.minimized);
}

TEST_F(DesktopControllerTest, SubmittingPublishesTheTrimmedQuestion)
{
    start();
    controller->submitQuickAsk(QStringLiteral("ignored while inactive"));
    EXPECT_FALSE(controller->requests());
    controller->openQuickAsk();
    controller->submitQuickAsk(QStringLiteral("   "));
    EXPECT_TRUE(controller->quickAskActive()) << "a blank question keeps the prompt";
    EXPECT_FALSE(controller->requests());
    controller->submitQuickAsk(QStringLiteral("  what is new?  "));
    EXPECT_FALSE(controller->quickAskActive());
    ASSERT_TRUE(controller->requests());
    EXPECT_EQ(std::get<QuickAskRequest>(*controller->requests()).text, "what is new?");
}

TEST_F(DesktopControllerTest, OnlyTheNewestRequestWaitsAndAStaleConsumeKeepsIt)
{
    start();
    QSignalSpy published(controller.get(), &DesktopController::requestsChanged);
    controller->newChat();
    const DesktopRequest first = controller->requests();
    controller->newChat();
    const DesktopRequest second = controller->requests();
    EXPECT_NE(first, second) << "the same request twice is two requests";
    controller->consume(first);
    EXPECT_EQ(controller->requests(), second);
    controller->consume(second);
    EXPECT_FALSE(controller->requests());
    EXPECT_EQ(published.count(), 3);
}

TEST_F(DesktopControllerTest, ClosingHidesToTheTrayAsTheSettingSays)
{
    start();
    controller->openQuickAsk();
    EXPECT_TRUE(host.closeHandler());
    EXPECT_FALSE(host.visible);
    EXPECT_FALSE(controller->quickAskActive()) << "a close to the tray leaves quick ask";

    await(controller->setCloseToTray(false));
    EXPECT_FALSE(host.closeHandler()) << "with it off the host ends the program";

    await(controller->setCloseToTray(true));
    await(controller->quit());
    EXPECT_FALSE(host.closeHandler()) << "after Quit a close ends the program";
}

TEST_F(DesktopControllerTest, ClosingWithoutATrayEndsTheProgramUntilOneAppears)
{
    host.trayAvailable = false;
    start();
    ASSERT_TRUE(controller->closeToTray());
    EXPECT_FALSE(host.closeHandler()) << "a hidden window with no tray would leave nothing to quit from";
    EXPECT_FALSE(host.log.contains(QStringLiteral("hide")));

    host.trayAvailable = true;
    EXPECT_TRUE(host.closeHandler()) << "once the desktop has a tray, the setting holds again";
    EXPECT_TRUE(host.hasTray());
    EXPECT_FALSE(host.visible);
    const int attempts = host.trayAttempts;
    EXPECT_TRUE(host.closeHandler());
    EXPECT_EQ(host.trayAttempts, attempts) << "a tray that stands is not made again";
}

} // namespace lumaroq::test
