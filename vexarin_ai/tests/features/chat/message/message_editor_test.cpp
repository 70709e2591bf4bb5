#include "vexarin_ai/features/chat/message/message_editor.h"

#include "vexarin_ai/ui/theme/app_theme.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;

class MessageEditorTest : public ::testing::Test {
protected:
    MessageEditor &open(const QString &text)
    {
        editor = std::make_unique<MessageEditor>(
            text, [this] { ++cancels; }, [this](const QString &t) { submitted << t; },
            AppTheme::light().text[VexarinTextTheme::BodyLarge], AppStrings());
        editor->resize(560, 200);
        editor->show();
        QApplication::setActiveWindow(editor.get());
        return *editor;
    }
    QPlainTextEdit *field() const { return editor->findChild<QPlainTextEdit *>("message-editor-input"); }
    QPushButton *send() const { return editor->findChild<QPushButton *>("message-editor-send"); }

    // A key as the keyboard delivers it; true when something let it through to the field.
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
        QKeyEvent event(type, key, mods, text, repeat);
        QApplication::sendEvent(field(), &event);
    }
    void press(int k, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        key(QEvent::KeyPress, k, mods, repeat);
        key(QEvent::KeyRelease, k, mods, repeat);
    }

    std::unique_ptr<MessageEditor> editor;
    int cancels = 0;
    QStringList submitted;
};

TEST_F(MessageEditorTest, StartsWithTheTextCaretAtItsEndAndTakesTheFocus)
{
    open(QStringLiteral("Draft line"));
    ASSERT_TRUE(field() && send());
    EXPECT_EQ(field()->toPlainText(), "Draft line");
    EXPECT_EQ(field()->textCursor().position(), 10);
    EXPECT_TRUE(test::spinUntil([&] { return field()->hasFocus(); }));
}

TEST_F(MessageEditorTest, EscapeCancelsOnKeyDownOnly)
{
    open(QStringLiteral("Keep me"));
    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    key(QEvent::KeyPress, Qt::Key_Escape, {}, true);
    EXPECT_EQ(cancels, 1) << "a repeat is taken without an action";
    key(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "key-up is left to the field";
    EXPECT_EQ(field()->toPlainText(), "Keep me");
    EXPECT_TRUE(submitted.isEmpty());

    // Shortcuts above the editor never see an Escape meant for it.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    override.ignore();
    QApplication::sendEvent(field(), &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST_F(MessageEditorTest, EnterSubmitsTheTrimmedTextUnlessALineBreakIsMeant)
{
    struct Case {
        const char *why;
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        bool submits;
        bool breaksLine;
    };
    const Case cases[] = {
        {"Enter submits", Qt::Key_Return, {}, false, true, false},
        {"so does the numpad's Enter", Qt::Key_Enter, Qt::KeypadModifier, false, true, false},
        {"Ctrl+Enter is Enter", Qt::Key_Return, Qt::ControlModifier, false, true, false},
        {"a repeat is swallowed", Qt::Key_Return, {}, true, false, false},
        {"Shift+Enter breaks the line", Qt::Key_Return, Qt::ShiftModifier, false, false, true},
        {"Alt+Enter breaks the line", Qt::Key_Return, Qt::AltModifier, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        open(QStringLiteral("  Fixed text \n"));
        submitted.clear();
        press(c.key, c.mods, c.repeat);
        EXPECT_EQ(submitted, c.submits ? QStringList {"Fixed text"} : QStringList {});
        EXPECT_EQ(field()->toPlainText().count(u'\n'), c.breaksLine ? 2 : 1);
    }
}

TEST_F(MessageEditorTest, EnterDuringACompositionIsLeftToTheInputMethod)
{
    open(QStringLiteral("ka"));
    QInputMethodEvent composing(QStringLiteral("か"), {});
    QApplication::sendEvent(field(), &composing);
    press(Qt::Key_Return);
    EXPECT_TRUE(submitted.isEmpty());

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(field(), &commit);
    press(Qt::Key_Return);
    ASSERT_EQ(submitted.size(), 1) << "once composed, Enter submits";
    EXPECT_TRUE(submitted.first().contains(QStringLiteral("か")));
}

TEST_F(MessageEditorTest, SendFollowsTheTextAndBlankTextSubmitsNothing)
{
    open(QStringLiteral("x"));
    EXPECT_TRUE(send()->isEnabled());
    field()->setPlainText(QStringLiteral(" \n\t"));
    EXPECT_FALSE(send()->isEnabled());
    press(Qt::Key_Return);
    EXPECT_TRUE(submitted.isEmpty());

    field()->setPlainText(QStringLiteral(" again "));
    ASSERT_TRUE(send()->isEnabled());
    QTest::mouseClick(send(), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton *>("message-editor-cancel"), Qt::LeftButton);
    EXPECT_EQ(submitted, QStringList {"again"});
    EXPECT_EQ(cancels, 1);
}

TEST_F(MessageEditorTest, GrowsToSixLinesThenScrolls)
{
    open(QStringLiteral("one"));
    const int one = field()->height();
    field()->setPlainText(QStringLiteral("1\n2\n3"));
    const int three = field()->height();
    field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    const int six = field()->height();
    field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    EXPECT_LT(one, three);
    EXPECT_LT(three, six);
    EXPECT_EQ(field()->height(), six);
}

} // namespace
} // namespace lumaroq
