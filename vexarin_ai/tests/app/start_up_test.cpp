#include "vexarin_ai/app/start_up.h"
#include "vexarin_ai/app/vexarin_ai_app.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/fake_desktop_host.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/fold/vexarin_fold.h"

#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>

namespace lumaroq::test {

namespace {

class FakeLinks : public DeepLinkSource {
public:
    QStringList *log = nullptr;
    std::optional<QUrl> first;
    bool fail = false;
    QCoro::Task<std::optional<QUrl>> initialLink() override
    {
        log->append(QStringLiteral("initial link asked"));
        if (fail)
            throw std::runtime_error("no plug-in");
        co_return first;
    }
};

QStringList *messages = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (messages)
        messages->append(message);
}

} // namespace

struct StartAppTest : AppFixture {
    QStringList log;
    FakeLinks links;
    AppUpdater updater {UpdaterSettings {}};
    FakeDesktopHost desktopHost;
    DesktopController desktop {desktopHost,
                               std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>())};

    StartUpSteps steps()
    {
        links.log = &log;
        return StartUpSteps {
            .createUpdater = [this]() -> QCoro::Task<AppUpdater *> {
                log.append(QStringLiteral("updater"));
                co_return &updater;
            },
            .createDesktop = [this]() -> QCoro::Task<DesktopController *> {
                log.append(QStringLiteral("desktop"));
                co_return &desktop;
            },
            .services = [this](DesktopController *d, VexarinLanguageCallback language, AppUpdater *u) {
                log.append(QStringLiteral("services"));
                EXPECT_TRUE(language());
                // The composition root of the fixture, with what the start-up made before it.
                return std::make_unique<AppServices>(
                    d, std::move(language), u,
                    AppServices::Options {.site = QString::fromStdString(service.baseUrl()), .storage = storage});
            },
            .links = &links,
            .showRoot = [this](QWidget *root) {
                log.append(QStringLiteral("root"));
                rootShown = root;
                readsAtRoot = storage->calls(InMemorySecureStorage::Operation::read);
            },
            .gate = AuthGate::Options {.flow = [](AuthFlowArgs, QWidget *parent) { return new QLabel(parent); }},
        };
    }

    std::unique_ptr<StartedApp> app;
    QWidget *rootShown = nullptr;
    int readsAtRoot = 0;

    void TearDown() override
    {
        if (app)
            delete app->root;
        app.reset();
        AppFixture::TearDown();
    }
};

TEST_F(StartAppTest, RunsInItsOrderAndHandsTheRootOverAfterTheRestore)
{
    storage->put(QString::fromLatin1(VexarinSession::storageKey),
                 QString::fromStdString(credentialOf("u1")->toJson().dump()));
    storage->put(QString::fromLatin1(AppServices::themeModeKey), QStringLiteral("dark"));
    storage->setDelay(InMemorySecureStorage::Operation::read, std::chrono::milliseconds(20));
    links.first = QUrl(QStringLiteral("vexarin-ai://connections/done?server=mail&status=connected"));

    app = await(startApp(steps()));
    ASSERT_TRUE(app);
    EXPECT_EQ(log, (QStringList {"updater", "desktop", "services", "initial link asked", "root"}));
    EXPECT_EQ(app->updater, &updater);
    EXPECT_EQ(app->desktop, &desktop);
    EXPECT_EQ(app->services->updater(), &updater);
    EXPECT_EQ(app->services->desktop(), &desktop);
    EXPECT_TRUE(app->services->session().credential());
    EXPECT_GE(readsAtRoot, 2) << "the session and the theme mode were read before the root was handed over";
    EXPECT_EQ(app->services->themeMode(), ThemeMode::dark);
    auto *fold = qobject_cast<VexarinFold *>(rootShown);
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->bridge(), VexarinFoldBridge::none);
    EXPECT_TRUE(qobject_cast<VexarinAiApp *>(fold->child()));

    // The first link is handled once it comes, and later ones as they come.
    ASSERT_TRUE(spinUntil([&] { return app->services->connectionReturn() != nullptr; }));
    EXPECT_EQ(app->services->connectionReturn()->server, QStringLiteral("mail"));
    emit links.link(QUrl(QStringLiteral("vexarin-ai://reset?token=later")));
    ASSERT_TRUE(app->services->passwordReset());
    EXPECT_EQ(app->services->passwordReset()->token, QStringLiteral("later"));
}

TEST_F(StartAppTest, StartsWithoutTheUpdaterOrTheDesktopWhenTheyFail)
{
    QStringList lines;
    messages = &lines;
    const auto previous = qInstallMessageHandler(collect);
    QLoggingCategory::setFilterRules(QStringLiteral("lumaroq.startup.debug=true"));
    auto failing = steps();
    failing.createUpdater = []() -> QCoro::Task<AppUpdater *> {
        throw std::runtime_error("no version");
        co_return nullptr;
    };
    failing.createDesktop = []() -> QCoro::Task<DesktopController *> {
        throw std::runtime_error("tray refused");
        co_return nullptr;
    };
    links.fail = true;
    app = await(startApp(std::move(failing)));
    qInstallMessageHandler(previous);
    messages = nullptr;
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->updater);
    EXPECT_FALSE(app->desktop);
    EXPECT_TRUE(rootShown);
    EXPECT_TRUE(lines.contains(QStringLiteral("Desktop integration unavailable: tray refused"))) << lines.join('|').toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("no version"))) << "the updater fails silently";
}

TEST_F(StartAppTest, AStoreThatCannotBeReadStartsSignedOutAndStillShowsTheRoot)
{
    storage->put(QString::fromLatin1(VexarinSession::storageKey),
                 QString::fromStdString(credentialOf("u1")->toJson().dump()));
    storage->setFailing(InMemorySecureStorage::Operation::read, true);
    QStringList lines;
    messages = &lines;
    const auto previous = qInstallMessageHandler(collect);
    app = await(startApp(steps()));
    qInstallMessageHandler(previous);
    messages = nullptr;
    ASSERT_TRUE(app);
    EXPECT_TRUE(rootShown);
    EXPECT_FALSE(app->services->session().credential());
    EXPECT_EQ(app->services->themeMode(), ThemeMode::system);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("The saved session could not be read"));
    })) << lines.join('|').toStdString();
}

TEST_F(StartAppTest, NoNativeWindowMeansNoDesktopAndNoLine)
{
    QStringList lines;
    messages = &lines;
    const auto previous = qInstallMessageHandler(collect);
    auto plain = steps();
    plain.createDesktop = []() -> QCoro::Task<DesktopController *> { co_return nullptr; };
    app = await(startApp(std::move(plain)));
    qInstallMessageHandler(previous);
    messages = nullptr;
    EXPECT_FALSE(app->desktop);
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Desktop integration")));
}

TEST(UpdaterSettingsTest, ReadsTheVersionAndTheBuildNumber)
{
    struct Case { const char *version; const char *build; qint64 current; const char *label; };
    const Case cases[] = {
        {"1.4.0", "37", 37, "1.4.0+37"},
        {"1.4.0", "3a", 0, "1.4.0+0"},
        {"1.4.0", "", 0, "1.4.0+0"},
        {"2.0.0", "0012", 12, "2.0.0+12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.build);
        const auto settings = updaterSettings(QString::fromLatin1(c.version), QString::fromLatin1(c.build),
                                              QStringLiteral("https://vexarin.example"));
        EXPECT_EQ(settings.currentBuild, c.current);
        EXPECT_EQ(settings.versionLabel, QString::fromLatin1(c.label));
        EXPECT_EQ(settings.manifest, QUrl(QStringLiteral("https://vexarin.example/downloads/desktop/windows/latest.json")));
        const QFileInfo folder(settings.folder());
        EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("Lumaroq updates"))) << folder.filePath().toStdString();
        EXPECT_TRUE(folder.isDir());
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0)
            << "only the user may place an installer there";
    }
}

TEST(ArgumentDeepLinksTest, TheFirstArgumentIsTheLink)
{
    EXPECT_FALSE(await(ArgumentDeepLinks({}).initialLink()));
    EXPECT_EQ(await(ArgumentDeepLinks({QStringLiteral("vexarin-ai://reset?token=a")}).initialLink()),
              QUrl(QStringLiteral("vexarin-ai://reset?token=a")));
}

} // namespace lumaroq::test
