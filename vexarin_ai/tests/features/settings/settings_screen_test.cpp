#include "vexarin_ai/features/settings/settings_screen.h"

#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/desktop/desktop_settings_tile.h"
#include "vexarin_ai/features/settings/desktop_section.h"
#include "vexarin_ai/features/settings/settings_nav_item.h"
#include "vexarin_ai/features/settings/settings_row.h"
#include "vexarin_ai/features/settings/settings_section_page.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/features/update/update_tile.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/fake_desktop_host.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/segmented_button.h"
#include "vexarin_auth/ui/vexarin_delete_account_screen.h"
#include "vexarin_auth/ui/vexarin_set_password_sheet.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace lumaroq::test {

namespace {

QStringList namesOf(const QList<SettingsSection> &sections)
{
    QStringList names;
    for (SettingsSection s : sections)
        names.append(settingsSectionName(s));
    return names;
}

template<typename T>
T *shownChild(const QWidget *root, const QString &key)
{
    for (T *child : root->findChildren<T *>(key))
        if (child->isVisibleTo(root))
            return child;
    return nullptr;
}

const char *const meBody = R"({"data":{"user":{"name":"Ada Lovelace","email":"ada@example.org"},
    "tenant":{"name":"Analytical Engines"},"balance":{"available_eur":12.5},"plan":{"code":"plus"}}})";

} // namespace

struct SettingsScreenTest : AppFixture {
    FakeDesktopHost host;
    std::unique_ptr<DesktopController> desktop;
    std::unique_ptr<AppUpdater> updater;
    std::unique_ptr<DeviceService> device;
    std::unique_ptr<MeController> me;
    VexarinNavigator *navigator = nullptr;
    QWidget *first = nullptr;

    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("acct-1");
    }

    void TearDown() override
    {
        delete navigator;
        navigator = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (device)
            await(device->stop());
        if (me)
            me->dispose();
        AppFixture::TearDown();
    }

    // The composition root again, with a desktop integration and an updater or without.
    void remake(bool withDesktop, bool withUpdater)
    {
        if (withDesktop && !desktop)
            desktop = std::make_unique<DesktopController>(host, services->store());
        if (withUpdater && !updater)
            updater = std::make_unique<AppUpdater>(
                UpdaterSettings {.currentBuild = 37, .versionLabel = QStringLiteral("1.4.0+37"), .folder = {}, .manifest = {}},
                AppUpdater::Options {.period = std::chrono::milliseconds(0)});
        makeServices(withDesktop ? desktop.get() : nullptr, withUpdater ? updater.get() : nullptr);
        signIn("acct-1");
    }

    DeviceService *makeDevice()
    {
        DeviceServiceOptions options;
        options.accountKey = QStringLiteral("acct-1");
        options.probe = [](int) -> QCoro::Task<bool> { co_return false; };
        device = std::make_unique<DeviceService>(services->api(), *services->store(),
                                                 QString::fromStdString(service.baseUrl()) + "/api", services->transport(),
                                                 options);
        return device.get();
    }

    MeController *makeMe()
    {
        me = std::make_unique<MeController>(services->api());
        return me.get();
    }

    SettingsContext context()
    {
        SettingsContext c {*services};
        c.me = me.get();
        c.device = device.get();
        return c;
    }

    // A window whose navigator holds a first page and the settings page over it.
    SettingsScreen *open(SettingsContext c, int width)
    {
        navigator = new VexarinNavigator;
        navigator->resize(width, 800);
        first = new QLabel(QStringLiteral("home"));
        (void)navigator->push(first);
        auto *screen = new SettingsScreen(std::move(c));
        (void)navigator->push(screen);
        navigator->show();
        settle();
        return screen;
    }

    // Lets the layouts a resize, a tap or a change asks for run, and what those post in turn.
    static void settle() { EXPECT_TRUE(settleEvents()); }

    static void tap(QWidget *w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
};

TEST_F(SettingsScreenTest, WideFrom840AndNarrowBelow)
{
    struct Case { int width; bool wide; };
    for (const Case c : {Case {839, false}, Case {840, true}, Case {1280, true}, Case {600, false}}) {
        SCOPED_TRACE(c.width);
        SettingsScreen screen(context());
        screen.resize(c.width, 700);
        screen.show();
        settle();
        EXPECT_EQ(screen.wide(), c.wide);
        EXPECT_EQ(shownChild<QWidget>(&screen, "settings-nav") != nullptr, c.wide);
        EXPECT_EQ(shownChild<QWidget>(&screen, "settings-sections") != nullptr, !c.wide);
        EXPECT_EQ(screen.title()->text(), QStringLiteral("Settings"));
    }
}

TEST_F(SettingsScreenTest, ALayoutFollowsTheWidthWhileOpenAndASectionPageStays)
{
    SettingsScreen *screen = open(context(), 839);
    ASSERT_FALSE(screen->wide());
    tap(shownChild<QWidget>(screen, "settings-section-appearance"));
    ASSERT_EQ(navigator->depth(), 3);
    auto *page = qobject_cast<SettingsSectionPage *>(navigator->current());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title()->text(), QStringLiteral("Appearance"));
    EXPECT_TRUE(page->findChild<SegmentedButton *>("setting-theme"));

    navigator->resize(900, 800);
    settle();
    EXPECT_EQ(navigator->current(), page) << "the section page stays open";
    navigator->pop();
    settle();
    EXPECT_TRUE(screen->wide()) << "the page below switches once it is shown again";
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-page-account")) << "the wide page starts at the account";
}

TEST_F(SettingsScreenTest, SectionsArePresentByWhatTheProgramHas)
{
    struct Case {
        const char *why;
        bool desktop, updater, device;
        QStringList sections;
        bool updateTile, desktopTile;
    };
    const QStringList always {"account", "assistant", "appearance"};
    const Case cases[] = {
        {"neither desktop nor updater, no bridge", false, false, false, always, false, false},
        {"only the updater", false, true, false, always + QStringList {"desktop"}, true, false},
        {"only the desktop integration", true, false, false, always + QStringList {"desktop"}, false, true},
        {"both, and a bridge", true, true, true, always + QStringList {"desktop", "desktopBridge"}, true, true},
        {"a bridge alone", false, false, true, always + QStringList {"desktopBridge"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        device.reset();
        remake(c.desktop, c.updater);
        if (c.device)
            makeDevice();
        const SettingsContext ctx = context();
        EXPECT_EQ(namesOf(settingsSectionsOf(ctx)), c.sections);
        SettingsScreen screen(ctx);
        screen.resize(1000, 700);
        screen.show();
        settle();
        QStringList nav;
        for (auto *item : screen.findChildren<SettingsNavItem *>())
            if (item->isVisibleTo(&screen))
                nav.append(settingsSectionName(item->section()));
        EXPECT_EQ(nav, c.sections);
        if (c.desktop || c.updater) {
            DesktopSection section(*services);
            EXPECT_EQ(section.findChild<UpdateTile *>() != nullptr, c.updateTile);
            EXPECT_EQ(section.findChild<DesktopSettingsTile *>() != nullptr, c.desktopTile);
        }
    }
}

TEST_F(SettingsScreenTest, TheChosenSectionGivesWayToTheAccountWhileItIsGoneAndComesBack)
{
    makeDevice();
    SettingsScreen *screen = open(context(), 1000);
    ASSERT_TRUE(screen->wide());
    EXPECT_EQ(screen->shown(), SettingsSection::account);
    tap(shownChild<QWidget>(screen, "settings-nav-desktopBridge"));
    ASSERT_TRUE(shownChild<QWidget>(screen, "settings-page-desktopBridge"));
    EXPECT_TRUE(shownChild<SettingsNavItem>(screen, "settings-nav-desktopBridge")->selected());
    EXPECT_EQ(shownChild<QLabel>(screen, "settings-page-title")->text(), QStringLiteral("Desktop bridge"));

    screen->setDeviceService(nullptr);
    settle();
    EXPECT_FALSE(shownChild<QWidget>(screen, "settings-nav-desktopBridge"));
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-page-account"));
    EXPECT_TRUE(shownChild<SettingsNavItem>(screen, "settings-nav-account")->selected());
    EXPECT_EQ(screen->selected(), SettingsSection::desktopBridge) << "the choice is kept";

    screen->setDeviceService(device.get());
    settle();
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-page-desktopBridge"));
    EXPECT_TRUE(shownChild<SettingsNavItem>(screen, "settings-nav-desktopBridge")->selected());
    EXPECT_FALSE(shownChild<SettingsNavItem>(screen, "settings-nav-account")->selected());

    // The service itself going away counts as none provided.
    await(device->stop());
    device.reset();
    settle();
    EXPECT_FALSE(shownChild<QWidget>(screen, "settings-nav-desktopBridge"));
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-page-account"));
}

TEST_F(SettingsScreenTest, OnlyTheChosenNavigationItemLooksChosen)
{
    SettingsScreen *screen = open(context(), 1000);
    QApplication::setActiveWindow(navigator);
    ASSERT_TRUE(screen->wide());
    // The background an item shows beside its icon: none, the chosen tint or a focus or hover tint.
    const auto background = [&](const char *section) {
        auto *item = shownChild<SettingsNavItem>(screen, QStringLiteral("settings-nav-") + QLatin1String(section));
        return item ? item->grab().toImage().pixelColor(6, item->height() / 2) : QColor();
    };
    const QColor plain = background("appearance");
    ASSERT_TRUE(plain.isValid());
    for (const char *section : {"assistant", "appearance", "account"}) {
        SCOPED_TRACE(section);
        tap(shownChild<QWidget>(screen, QStringLiteral("settings-nav-") + QLatin1String(section)));
        QTest::mouseMove(navigator, QPoint(navigator->width() - 5, navigator->height() - 5));
        settle();
        for (SettingsSection other : screen->sections()) {
            const QString name = settingsSectionName(other);
            SCOPED_TRACE(name.toStdString());
            auto *item = shownChild<SettingsNavItem>(screen, QStringLiteral("settings-nav-") + name);
            ASSERT_TRUE(item);
            const bool chosen = name == QLatin1String(section);
            EXPECT_EQ(item->selected(), chosen);
            EXPECT_EQ(item->hasFocus(), chosen) << "the focus stays on the item the user chose";
            if (!chosen) {
                EXPECT_EQ(background(name.toLatin1().constData()), plain);
            }
        }
        EXPECT_NE(background(section), plain);
    }
}

TEST_F(SettingsScreenTest, TheAccountSectionShowsTheProfileAndBalanceOnceTheSummaryLoads)
{
    scriptMe(200, meBody);
    makeMe();
    SettingsScreen *screen = open(context(), 1000);
    // Looked at before the event loop runs again, so before the answer can have come, however slow the machine.
    (void)me->refresh();
    EXPECT_FALSE(screen->findChild<QWidget *>("settings-profile")) << "no summary yet";
    EXPECT_FALSE(screen->findChild<BalanceCard *>());
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-set-password"));
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-sign-out"));
    EXPECT_TRUE(shownChild<QWidget>(screen, "settings-delete-account"));

    ASSERT_TRUE(spinUntil([&] { return shownChild<QWidget>(screen, "settings-profile") != nullptr; }));
    auto *profile = shownChild<SettingsRow>(screen, "settings-profile");
    EXPECT_EQ(profile->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(profile->subtitle(), QStringLiteral("ada@example.org\nAnalytical Engines"));
    auto *balance = shownChild<BalanceCard>(screen, {});
    ASSERT_TRUE(balance);
    EXPECT_DOUBLE_EQ(balance->balance().availableEur, 12.5);
    // The profile and balance come above the password and sign-out card.
    EXPECT_LT(profile->mapTo(screen, QPoint()).y(), balance->mapTo(screen, QPoint()).y());
    EXPECT_LT(balance->mapTo(screen, QPoint()).y(),
              shownChild<QWidget>(screen, "settings-set-password")->mapTo(screen, QPoint()).y());
    auto *deletion = shownChild<SettingsRow>(screen, "settings-delete-account");
    EXPECT_EQ(deletion->text(), QStringLiteral("Delete Lumaroq account"));
    EXPECT_EQ(deletion->subtitle(),
              QStringLiteral("Deletes your Lumaroq account. Your Vexarin account and other products stay."));
}

TEST_F(SettingsScreenTest, AnEmptyNameShowsTheAddressAndAnEmptyTenantAddsNoLine)
{
    struct Case { const char *why; const char *body; const char *title; const char *subtitle; };
    const Case cases[] = {
        {"empty name", R"({"data":{"user":{"name":"","email":"ada@example.org"},"tenant":{"name":"Engines"}}})",
         "ada@example.org", "ada@example.org\nEngines"},
        {"empty tenant", R"({"data":{"user":{"name":"Ada","email":"ada@example.org"},"tenant":{"name":""}}})", "Ada",
         "ada@example.org"},
        {"neither", R"({"data":{"user":{"email":"ada@example.org"}}})", "ada@example.org", "ada@example.org"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        scriptMe(200, c.body);
        makeMe();
        await(me->refresh());
        SettingsScreen screen(context());
        screen.resize(1000, 700);
        screen.show();
        settle();
        auto *profile = shownChild<SettingsRow>(&screen, "settings-profile");
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(profile->subtitle(), QString::fromUtf8(c.subtitle));
    }
}

TEST_F(SettingsScreenTest, WithoutAPasswordFlagTheSheetAndTheDeletionAskForThePassword)
{
    ASSERT_FALSE(services->hasPassword()) << "a session restored without the sign-in's user data";
    SettingsScreen *screen = open(context(), 1000);
    tap(shownChild<QWidget>(screen, "settings-set-password"));
    VexarinSetPasswordSheet *sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = top->findChild<VexarinSetPasswordSheet *>(); found && found->isVisible())
                sheet = found;
        return sheet != nullptr;
    }));
    EXPECT_EQ(sheet->mode(), VexarinSetPasswordSheet::Mode::change);
    EXPECT_TRUE(sheet->findChild<QWidget *>("vexarin-auth-current-password"));
    navigator->popToFirst();
    settle();

    (void)navigator->push(screen = new SettingsScreen(context()));
    settle();
    tap(shownChild<QWidget>(screen, "settings-delete-account"));
    auto *deletion = qobject_cast<VexarinDeleteAccountScreen *>(navigator->current());
    ASSERT_TRUE(deletion);
    EXPECT_TRUE(shownChild<QWidget>(deletion, "vexarin-auth-delete-password-hint"));
    EXPECT_TRUE(deletion->findChild<QWidget *>("vexarin-auth-password"));
}

TEST_F(SettingsScreenTest, SigningOutFromANarrowSectionPageClosesBothPagesFirst)
{
    QList<int> depthsAtSignOut;
    SettingsContext c = context();
    c.signOut = [this, &depthsAtSignOut] {
        depthsAtSignOut.append(navigator->depth());
        return [](VexarinSharedFuture<void> signingOut) -> QCoro::Task<> { co_await signingOut; }(
            services->auth().signOut());
    };
    SettingsScreen *screen = open(std::move(c), 700);
    ASSERT_FALSE(screen->wide());
    tap(shownChild<QWidget>(screen, "settings-section-account"));
    ASSERT_EQ(navigator->depth(), 3);
    QPointer<QWidget> settingsPage(screen);
    QPointer<QWidget> sectionPage(navigator->current());

    tap(shownChild<QWidget>(navigator->current(), "settings-sign-out"));
    EXPECT_EQ(depthsAtSignOut, QList<int> {1}) << "both pages were closed before the sign-out ran";
    ASSERT_TRUE(spinUntil([&] { return !services->session().credential(); }));
    EXPECT_EQ(navigator->current(), first);
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !settingsPage && !sectionPage;
    }));
}

TEST_F(SettingsScreenTest, TheThemeSegmentsFollowTheModeAndTheSelectedOneChangesNothing)
{
    SettingsScreen *screen = open(context(), 1000);
    tap(shownChild<QWidget>(screen, "settings-nav-appearance"));
    auto *segments = shownChild<SegmentedButton>(screen, "setting-theme");
    ASSERT_TRUE(segments);
    ASSERT_EQ(segments->count(), 3);
    EXPECT_EQ(segments->segment(0)->text(), QStringLiteral("System"));
    EXPECT_EQ(segments->segment(1)->text(), QStringLiteral("Light"));
    EXPECT_EQ(segments->segment(2)->text(), QStringLiteral("Dark"));
    EXPECT_EQ(segments->selected(), 0);
    EXPECT_EQ(shownChild<QLabel>(screen, "settings-theme-title")->text(), QStringLiteral("Theme"));

    QSignalSpy changes(services.get(), &AppServices::themeModeChanged);
    const int writes = storage->calls(InMemorySecureStorage::Operation::write);
    tap(shownChild<QWidget>(screen, "setting-theme-system"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(storage->calls(InMemorySecureStorage::Operation::write), writes) << "nothing stored either";
    EXPECT_EQ(segments->selected(), 0);

    tap(shownChild<QWidget>(screen, "setting-theme-dark"));
    EXPECT_EQ(services->themeMode(), ThemeMode::dark);
    EXPECT_EQ(segments->selected(), 2);
    const QString key = QString::fromLatin1(AppServices::themeModeKey);
    ASSERT_TRUE(spinUntil([&] { return storage->entries().contains(key); }));
    EXPECT_EQ(storage->entries().value(key), QStringLiteral("dark"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(segments->segment(i)->isChecked(), i == 2);

    await(services->setThemeMode(ThemeMode::light));
    EXPECT_EQ(segments->selected(), 1) << "it follows a change made elsewhere";
}

// Space on a switch leaves the keyboard on it through the change it asks for: while the change is saved, once
// the answer moves it and when the page builds its rows again, so that Escape, Ctrl+N and what is typed next
// still reach the page. A click does the same; the theme's segments too.
TEST_F(SettingsScreenTest, ASwitchKeepsTheKeyboardThroughTheChangeItAsksFor)
{
    remake(true, false);
    makeDevice();
    await(device->restore());
    await(device->pair());
    // Switching it off asks nothing first.
    await(device->setDangerousAllowed(QStringLiteral("blender"), true));
    struct Case {
        const char *section;
        const char *key;
        bool byClick;
    };
    const Case cases[] = {
        {"assistant", "setting-eu-only", false},
        {"assistant", "setting-content-learning", false},
        {"assistant", "setting-memory", false},
        {"assistant", "setting-eu-only", true},
        {"desktop", "setting-close-to-tray", false},
        {"desktop", "setting-notify", false},
        {"desktop", "setting-quick-ask", false},
        {"desktopBridge", "bridge-blender", false},
        {"desktopBridge", "bridge-rhino", true},
        {"desktopBridge", "bridge-allow-code", false},
        {"desktopBridge", "bridge-local-files", false},
        {"appearance", "setting-theme-dark", false},
    };
    SettingsScreen *screen = open(context(), 1000);
    QApplication::setActiveWindow(navigator);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        tap(shownChild<QWidget>(screen, QStringLiteral("settings-nav-") + QLatin1String(c.section)));
        QAbstractButton *toggle = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (toggle = shownChild<QAbstractButton>(screen, key)) != nullptr; }));
        const bool before = toggle->isChecked();
        toggle->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), toggle);
        if (c.byClick)
            QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        else
            QTest::keyClick(toggle, Qt::Key_Space);
        // Looked at before the event loop runs again: the change is on its way.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard while the change is saved";
        EXPECT_EQ(focus->objectName(), key);
        ASSERT_TRUE(spinUntil([&] {
            auto *now = shownChild<QAbstractButton>(screen, key);
            return now && now->isChecked() != before;
        })) << "the change was made";
        settle();
        focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard once the change is made";
        EXPECT_EQ(focus->objectName(), key);
        EXPECT_TRUE(focus->isVisibleTo(screen));
        EXPECT_TRUE(focus->isEnabled());
    }

    // Code is switched on only after the warning's yes; the keyboard then comes back to the switch.
    const QString allowKey = QStringLiteral("bridge-allow-code-rhino");
    tap(shownChild<QWidget>(screen, QStringLiteral("settings-nav-desktopBridge")));
    auto *allow = shownChild<QAbstractButton>(screen, allowKey);
    ASSERT_TRUE(allow);
    allow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(allow, Qt::Key_Space);
    QAbstractButton *yes = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = top->findChild<QAbstractButton *>(QStringLiteral("bridge-allow-code-confirm"));
                found && found->isVisible())
                yes = found;
        return yes != nullptr;
    }));
    QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
    ASSERT_TRUE(spinUntil([&] { return device->dangerousAllowed(QStringLiteral("rhino")); }));
    ASSERT_TRUE(spinUntil([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->objectName() == allowKey && focus->isVisibleTo(screen);
    })) << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
}

// A reader meets the theme as a choice of one: three radio buttons named by their labels, the current mode's checked
// and no other, and choosing another through the reader's action moves the check with the mode.
TEST_F(SettingsScreenTest, TheThemeReadsAsAChoiceOfOne)
{
    SettingsScreen *screen = open(context(), 1000);
    tap(shownChild<QWidget>(screen, "settings-nav-appearance"));
    auto *segments = shownChild<SegmentedButton>(screen, "setting-theme");
    ASSERT_TRUE(segments);
    const auto reads = [&](int checked) {
        for (int i = 0; i < segments->count(); ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface *segment = QAccessible::queryAccessibleInterface(segments->segment(i));
            ASSERT_TRUE(segment);
            EXPECT_EQ(segment->role(), QAccessible::RadioButton);
            EXPECT_EQ(segment->text(QAccessible::Name), segments->segment(i)->text());
            EXPECT_TRUE(segment->state().checkable);
            EXPECT_EQ(bool(segment->state().checked), i == checked);
        }
    };
    reads(0);

    QAccessibleInterface *dark = QAccessible::queryAccessibleInterface(segments->segment(2));
    ASSERT_TRUE(dark && dark->actionInterface());
    const QStringList actions = dark->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    dark->actionInterface()->doAction(actions.first());
    ASSERT_TRUE(spinUntil([&] { return services->themeMode() == ThemeMode::dark; }));
    reads(2);

    await(services->setThemeMode(ThemeMode::light));
    reads(1);
}

} // namespace lumaroq::test
