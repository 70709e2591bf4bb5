#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/features/home/home_shell.h"

namespace lumaroq::test {

namespace {

class ProgramLayoutTest : public ProgramFixture {
protected:
    // Signs Ada up, asks once, narrows the window and opens that conversation from the library as the
    // narrow layout's page of its own. Gives the conversation's id and the answer's key text.
    void openInTheNarrowLayout(QString &id, QString &answer)
    {
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
        ask(QStringLiteral("Tell me about the stand-in"));
        QLabel *receipt = waitForReceipt();
        ASSERT_TRUE(receipt) << "the answer came in";
        answer = receipt->objectName();
        auto *shell = window->findChild<HomeShell *>();
        ASSERT_TRUE(shell);
        const std::optional<QString> selected = shell->routes().conversations.selectedId();
        ASSERT_TRUE(selected);
        id = *selected;

        // Narrow: the library alone, and the conversation opens as a page of its own.
        window->resize(700, 780);
        auto *rows = waitFor<ConversationRowsView>(QStringLiteral("conversation-rows"));
        ASSERT_TRUE(rows && find(QStringLiteral("narrow-home")));
        ASSERT_TRUE(spinUntil([&] { return rows->rowRect(id).has_value(); }));
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(id)->topLeft() + QPoint(20, 18));
        ASSERT_TRUE(waitFor(QStringLiteral("chat-page")));
    }
};

// Where w stands in the window.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

TEST_F(ProgramLayoutTest, AChatOpenedInTheNarrowLayoutStandsBesideTheSidebarOnceTheWindowWidens)
{
    QString id, answer;
    ASSERT_NO_FATAL_FAILURE(openInTheNarrowLayout(id, answer));
    auto *shell = window->findChild<HomeShell *>();
    ASSERT_TRUE(waitFor(answer)) << "the page shows the conversation";
    EXPECT_FALSE(find(QStringLiteral("home-sidebar")));

    // Wide again: the sidebar and the same conversation side by side, without going Back.
    window->resize(1100, 780);
    ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("chat-page")); })) << "the chat's page closes";
    ASSERT_TRUE(settled());
    QWidget *sidebar = find(QStringLiteral("home-sidebar"));
    auto *pane = find<ChatPane>(QStringLiteral("chat-pane"));
    ASSERT_TRUE(sidebar && pane) << "the wide layout shows";
    ASSERT_EQ(shell->pane(), pane);
    ASSERT_TRUE(shell->chat());
    EXPECT_EQ(shell->chat()->conversationId(), id) << "the pane shows the conversation";
    EXPECT_TRUE(find(answer));
    const QRect left = inWindow(sidebar), right = inWindow(pane);
    EXPECT_LE(left.right(), right.left()) << "side by side";
    EXPECT_GT(left.width(), 200);
    EXPECT_GT(right.width(), 500);
    EXPECT_TRUE(left.intersects(QRect(0, right.top(), window->width(), right.height()))) << "on one row";
    EXPECT_EQ(shell->routes().conversations.selectedId(), id);
}

// The program ends with a conversation's page open in the narrow layout: the library reload that follows
// the page's close must not reach services the ending has already taken apart.
TEST_F(ProgramLayoutTest, EndsCleanlyWithAChatPageOpenInTheNarrowLayout)
{
    QString id, answer;
    ASSERT_NO_FATAL_FAILURE(openInTheNarrowLayout(id, answer));
    ASSERT_TRUE(settled());
    stopProgram();
    EXPECT_FALSE(startedProgram());
}

} // namespace lumaroq::test
