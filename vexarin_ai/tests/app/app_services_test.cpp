#include "vexarin_ai/tests/support/app_fixture.h"

#include <QSignalSpy>

namespace lumaroq::test {

using AppServicesTest = AppFixture;

TEST_F(AppServicesTest, ThemeModeIsRestoredOnlyFromAnExactName)
{
    struct Case { const char *why; std::optional<QString> stored; ThemeMode expected; };
    const Case cases[] = {
        {"the name of a mode", QStringLiteral("dark"), ThemeMode::dark},
        {"another mode", QStringLiteral("light"), ThemeMode::light},
        {"a name in other letter case", QStringLiteral("Dark"), ThemeMode::system},
        {"an unknown text", QStringLiteral("sepia"), ThemeMode::system},
        {"nothing stored", std::nullopt, ThemeMode::system},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        await(services->setThemeMode(ThemeMode::light));
        if (c.stored)
            storage->put(QString::fromLatin1(AppServices::themeModeKey), *c.stored);
        else
            await(storage->remove(QString::fromLatin1(AppServices::themeModeKey)));
        await(services->restoreThemeMode());
        EXPECT_EQ(services->themeMode(), c.expected);
    }
}

TEST_F(AppServicesTest, ThemeModeChangesAtOnceAndSurvivesAFailedWriteOrRead)
{
    QSignalSpy changed(services.get(), &AppServices::themeModeChanged);
    storage->setFailing(InMemorySecureStorage::Operation::write, true);
    await(services->setThemeMode(ThemeMode::dark));
    EXPECT_EQ(services->themeMode(), ThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
    storage->setFailing(InMemorySecureStorage::Operation::write, false);
    await(services->setThemeMode(ThemeMode::dark));
    EXPECT_EQ(changed.count(), 1) << "the same mode again is no change";
    EXPECT_EQ(storage->entries().value(QString::fromLatin1(AppServices::themeModeKey)), QStringLiteral("dark"));

    storage->setFailing(InMemorySecureStorage::Operation::read, true);
    await(services->restoreThemeMode());
    EXPECT_EQ(services->themeMode(), ThemeMode::dark) << "a failed read leaves the mode as it was";
}

TEST_F(AppServicesTest, WelcomeFlagRules)
{
    EXPECT_TRUE(await(services->welcomeSeen())) << "nobody signed in";

    signIn("u1");
    const QString key = AppServices::welcomeKey(QStringLiteral("u1"));
    EXPECT_EQ(key, QStringLiteral("vexarin_ai.welcome_seen.u1"));
    EXPECT_FALSE(await(services->welcomeSeen())) << "nothing stored";
    storage->put(key, QStringLiteral("true"));
    EXPECT_FALSE(await(services->welcomeSeen())) << "only \"1\" counts";
    await(services->markWelcomeSeen());
    EXPECT_EQ(storage->entries().value(key), QStringLiteral("1"));
    EXPECT_TRUE(await(services->welcomeSeen()));

    storage->put(key, QStringLiteral("0"));
    storage->setFailing(InMemorySecureStorage::Operation::read, true);
    EXPECT_TRUE(await(services->welcomeSeen())) << "a store that cannot be read counts as seen";
    storage->setFailing(InMemorySecureStorage::Operation::read, false);

    storage->setFailing(InMemorySecureStorage::Operation::write, true);
    await(services->markWelcomeSeen()); // ignored
    storage->setFailing(InMemorySecureStorage::Operation::write, false);

    signIn(nullptr, "tok-2");
    const int writes = storage->calls(InMemorySecureStorage::Operation::write);
    EXPECT_TRUE(await(services->welcomeSeen())) << "a credential without an account id";
    await(services->markWelcomeSeen());
    EXPECT_EQ(storage->calls(InMemorySecureStorage::Operation::write), writes) << "and nothing is written for it";
}

TEST_F(AppServicesTest, DeepLinks)
{
    struct Case {
        const char *link;
        bool recognised;
        std::optional<ConnectionReturn> connection;
        std::optional<PasswordResetLink> reset;
    };
    const Case cases[] = {
        {"vexarin-ai://connections/done?server=mail&status=denied", true,
         ConnectionReturn {QStringLiteral("mail"), ConnectionResult::denied}, std::nullopt},
        {"vexarin-ai://connections/done?server=drive&status=connected", true,
         ConnectionReturn {QStringLiteral("drive"), ConnectionResult::connected}, std::nullopt},
        {"vexarin-ai://connections/done", true, ConnectionReturn {QString(), ConnectionResult::failed}, std::nullopt},
        {"vexarin-ai://connections/done/x?status=Connected", true,
         ConnectionReturn {QString(), ConnectionResult::failed}, std::nullopt},
        {"vexarin-ai://connections/other?status=connected", false, std::nullopt, std::nullopt},
        {"vexarin-ai://reset?token=t1", true, std::nullopt, PasswordResetLink {QStringLiteral("t1"), std::nullopt}},
        {"vexarin-ai://reset?token=t%202&email=ada%40example.org", true, std::nullopt,
         PasswordResetLink {QStringLiteral("t 2"), QStringLiteral("ada@example.org")}},
        {"VEXARIN-AI://RESET?token=t3", true, std::nullopt, PasswordResetLink {QStringLiteral("t3"), std::nullopt}},
        {"vexarin-ai://reset?token=", false, std::nullopt, std::nullopt},
        {"vexarin-ai://reset?email=ada%40example.org", false, std::nullopt, std::nullopt},
        {"https://vexarin.example/reset?token=t4", false, std::nullopt, std::nullopt},
        {"vexarin-ai://elsewhere?token=t5", false, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        AppServices fresh(nullptr, {}, nullptr,
                          AppServices::Options {.site = QStringLiteral("http://127.0.0.1:9"), .storage = storage});
        QSignalSpy connections(&fresh, &AppServices::connectionReturnChanged);
        QSignalSpy resets(&fresh, &AppServices::passwordResetChanged);
        EXPECT_EQ(fresh.handleDeepLink(QUrl(QString::fromLatin1(c.link))), c.recognised);
        EXPECT_EQ(connections.count(), c.connection ? 1 : 0);
        EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
        ASSERT_EQ(fresh.connectionReturn() != nullptr, c.connection.has_value());
        if (c.connection) {
            EXPECT_EQ(fresh.connectionReturn()->server, c.connection->server);
            EXPECT_EQ(fresh.connectionReturn()->result, c.connection->result);
        }
        ASSERT_EQ(fresh.passwordReset() != nullptr, c.reset.has_value());
        if (c.reset) {
            EXPECT_EQ(fresh.passwordReset()->token, c.reset->token);
            EXPECT_EQ(fresh.passwordReset()->email, c.reset->email);
        }
    }
}

TEST_F(AppServicesTest, TheSameLinkTwiceIsTwoChanges)
{
    QSignalSpy resets(services.get(), &AppServices::passwordResetChanged);
    const QUrl link(QStringLiteral("vexarin-ai://reset?token=t1"));
    ASSERT_TRUE(services->handleDeepLink(link));
    const auto first = services->passwordReset();
    ASSERT_TRUE(services->handleDeepLink(link));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_NE(services->passwordReset(), first);
    EXPECT_FALSE(services->handleDeepLink(QUrl(QStringLiteral("vexarin-ai://reset"))));
    EXPECT_EQ(services->passwordReset()->token, QStringLiteral("t1")) << "an ignored link changes nothing";
}

TEST_F(AppServicesTest, OpensOnlyWebAndMailAddresses)
{
    struct Case { const char *uri; bool opened; };
    const Case cases[] = {
        {"https://vexarin.example/terms", true},
        {"http://vexarin.example/privacy", true},
        {"mailto:help@vexarin.example", true},
        {"file:///etc/passwd", false},
        {"vexarin-ai://reset?token=x", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uri);
        launched.clear();
        EXPECT_EQ(await(services->openExternal(QUrl(QString::fromLatin1(c.uri)))), c.opened);
        EXPECT_EQ(launched.size(), c.opened ? 1 : 0);
    }
    // A mail link goes with its recipients, subject and body alone.
    launched.clear();
    EXPECT_TRUE(await(services->openExternal(QUrl(QStringLiteral("mailto:a@b.example?attach=/etc/passwd&subject=s")))));
    EXPECT_EQ(launched, QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.example?subject=s"))});
    // The account screens' links go the same way.
    launched.clear();
    EXPECT_FALSE(await(services->authConfig().openUrl(QUrl(QStringLiteral("file:///tmp/x")))));
    EXPECT_TRUE(await(services->authConfig().openUrl(QUrl(QStringLiteral("https://vexarin.example/terms")))));
    EXPECT_EQ(launched.size(), 1);
}

TEST_F(AppServicesTest, BuildsTheAccountConfigurationAndTheApiBase)
{
    const VexarinAuthConfig &config = services->authConfig();
    EXPECT_EQ(config.site, QString::fromStdString(service.baseUrl()));
    EXPECT_EQ(config.productName, QStringLiteral("Lumaroq"));
    EXPECT_EQ(config.authPath, QStringLiteral("api/vexarin/auth"));
    EXPECT_EQ(config.deviceName, QStringLiteral("mobile"));
    EXPECT_FALSE(config.googleIosClientId);
    EXPECT_EQ(services->client().baseUrl().toString(), QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"));
    EXPECT_EQ(&services->api().client(), &services->client());
    EXPECT_EQ(services->session().store(), services->store());
}

TEST_F(AppServicesTest, HasPasswordIsNoneAfterARestore)
{
    storage->put(QString::fromLatin1(VexarinSession::storageKey),
                 QString::fromStdString(credentialOf("u1")->toJson().dump()));
    await(services->restore());
    ASSERT_TRUE(services->session().credential());
    EXPECT_FALSE(services->hasPassword()) << "only an account action of the program records a signed-in user";
}

} // namespace lumaroq::test
