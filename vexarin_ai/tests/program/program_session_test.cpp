// A session that the service stops knowing, as the user meets it in the assembled program: the next
// Send leads to the sign-in page, which says why and holds the account's address, and what was typed
// comes back once the same account has signed in again; another account never sees it.
#include "vexarin_ai/tests/program/program_fixture.h"

namespace lumaroq::test {
namespace {

const QString adaEmail = QStringLiteral("ada@example.org");
const QString adaPassword = QStringLiteral("correct horse 1952");
const QString expired = QStringLiteral("Your session has expired. Please sign in again.");

struct ProgramSessionTest : ProgramFixture {
    devservice::AccountConfig accounts() override
    {
        devservice::AccountConfig config;
        config.accounts.push_back({.email = "bo@example.org", .password = "another horse 1952", .name = "Bo"});
        return config;
    }

    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), adaEmail, adaPassword));
    }

    QPlainTextEdit *composer() const { return find<QPlainTextEdit>(QStringLiteral("composer-input")); }

    // The service forgets Ada's tokens; then a text typed and sent, as a person sends it.
    void sendAfterTheSessionEnded(const QString &text)
    {
        ASSERT_TRUE(routes.accounts->endSessions("ada@example.org"));
        ask(text);
    }

    // The sign-in page that the ended session leads to, with its banner's sentence and the address.
    void expectTheExpiredSignInPage()
    {
        ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in"), 20s)) << "the refused Send leads to the sign-in page";
        EXPECT_FALSE(composer());
        auto *banner = waitFor<QLabel>(QStringLiteral("vexarin-auth-message-text"));
        ASSERT_TRUE(banner) << "the page says why it shows";
        EXPECT_EQ(banner->text(), expired);
        auto *email = waitFor<QLineEdit>(QStringLiteral("vexarin-auth-email"));
        ASSERT_TRUE(email);
        EXPECT_EQ(email->text(), adaEmail) << "the account's address is filled in";
    }

    // The address is already there: only the password is typed.
    void signInAgain(const QString &password)
    {
        ASSERT_TRUE(type(QStringLiteral("vexarin-auth-password"), password));
        ASSERT_TRUE(click(QStringLiteral("vexarin-auth-submit")));
        ASSERT_TRUE(waitFor(QStringLiteral("composer-input"), 20s));
    }
};

} // namespace

TEST_F(ProgramSessionTest, ATextSentAfterTheSessionEndedComesBackAfterSigningInAgain)
{
    const QString text = QStringLiteral("Plan a walk along the river");
    ASSERT_NO_FATAL_FAILURE(sendAfterTheSessionEnded(text));
    ASSERT_NO_FATAL_FAILURE(expectTheExpiredSignInPage());

    ASSERT_NO_FATAL_FAILURE(signInAgain(adaPassword));
    EXPECT_TRUE(spinUntil([&] { return composer() && composer()->toPlainText() == text; }))
        << "the new chat's composer holds the text: " << (composer() ? composer()->toPlainText().toStdString() : "");
}

TEST_F(ProgramSessionTest, ATextOfAConversationGoesBackIntoThatConversation)
{
    ask(QStringLiteral("Tell me about the stand-in"));
    ASSERT_TRUE(waitForReceipt()) << "the first turn made the conversation";

    const QString text = QStringLiteral("And what about tomorrow?");
    ASSERT_NO_FATAL_FAILURE(sendAfterTheSessionEnded(text));
    ASSERT_NO_FATAL_FAILURE(expectTheExpiredSignInPage());

    ASSERT_NO_FATAL_FAILURE(signInAgain(adaPassword));
    EXPECT_TRUE(spinUntil([&] { return composer() && composer()->toPlainText() == text && findPrefixed(QStringLiteral("receipt-")); }))
        << "the conversation opens again with its answer and the text in its composer";
}

TEST_F(ProgramSessionTest, AnotherAccountSigningInDoesNotGetTheText)
{
    const QString text = QStringLiteral("Ada's private note");
    ASSERT_NO_FATAL_FAILURE(sendAfterTheSessionEnded(text));
    ASSERT_NO_FATAL_FAILURE(expectTheExpiredSignInPage());

    auto *email = find<QLineEdit>(QStringLiteral("vexarin-auth-email"));
    ASSERT_TRUE(email);
    email->clear();
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-email"), QStringLiteral("bo@example.org")));
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-password"), QStringLiteral("another horse 1952")));
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-submit")));
    if (waitFor(QStringLiteral("welcome-start"), 20s)) {
        ASSERT_TRUE(click(QStringLiteral("welcome-start")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("composer-input"), 20s));
    ASSERT_TRUE(settled());
    EXPECT_EQ(composer()->toPlainText(), QString()) << "Bo's composer is empty";

    // Ada's text waited for Ada.
    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-account")));
    ASSERT_TRUE(click(QStringLiteral("settings-sign-out")));
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    EXPECT_FALSE(find(QStringLiteral("vexarin-auth-message-text"))) << "a sign-out Bo asked for needs no reason";
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-email"), adaEmail));
    ASSERT_NO_FATAL_FAILURE(signInAgain(adaPassword));
    EXPECT_TRUE(spinUntil([&] { return composer() && composer()->toPlainText() == text; }));
}

} // namespace lumaroq::test
