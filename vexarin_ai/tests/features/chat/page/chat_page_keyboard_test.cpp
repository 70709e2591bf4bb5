// The chat by keyboard: a control that goes with its turn (an approval's Allow once, a message's Undo and Branch)
// hands the focus to the composer, of this chat or of the one Branch made, never to what follows in the window.
#include "vexarin_ai/tests/features/chat/page/chat_page_fixture.h"

#include <QAbstractButton>
#include <QPointer>

namespace lumaroq::test {
namespace {

struct ChatPageKeyboardTest : ChatPageTest {
    ChatPageKeyboardTest() { withNavigation = true; }

    // Space on the control of that key, reached as Tab reaches it.
    void press(const QString &key)
    {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            button = find<QAbstractButton>(key);
            return button && button->isVisible() && button->isEnabled();
        })) << key.toStdString();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
    }

    static QString focused()
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(nothing)");
    }
};

} // namespace

TEST_F(ChatPageKeyboardTest, AllowOnceHandsTheFocusToTheComposer)
{
    open();
    type(QStringLiteral("/approval write the note"));
    body().send();
    press(QStringLiteral("approval-approve"));
    body().flush();
    EXPECT_EQ(QApplication::focusWidget(), field()) << "while it is decided: " << focused().toStdString();
    ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("approval-card")) && !chat().busy(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(QApplication::focusWidget(), field()) << focused().toStdString();
}

TEST_F(ChatPageKeyboardTest, UndoOfTheLastTurnKeepsTheFocusInTheChatWhileItIsUndone)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    {
        // The stand-in answers under its state lock: the undo waits for as long as the test holds it.
        std::unique_lock hold(service.stateMutex());
        press(QStringLiteral("undo-m-1"));
        body().flush();
        EXPECT_EQ(QApplication::focusWidget(), field()) << "while it is undone: " << focused().toStdString();
    }
    ASSERT_TRUE(spinUntil([&] { return field()->toPlainText() == QStringLiteral("Question 1"); }));
    EXPECT_EQ(QApplication::focusWidget(), field()) << focused().toStdString();
}

TEST_F(ChatPageKeyboardTest, BranchHandsTheFocusToTheComposerOfTheNewChatOnceItHasLoaded)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    QPointer<ChatController> old(&chat());
    press(QStringLiteral("fork-m-2"));
    ASSERT_TRUE(spinUntil([&] { return page->controller() != old.data() && chat().messages().size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return field()->isVisible(); }));
    EXPECT_TRUE(spinUntil([&] { return QApplication::focusWidget() == field(); })) << focused().toStdString();
}

} // namespace lumaroq::test
