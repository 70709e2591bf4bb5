// What a screen reader meets in the program's main screens: every control it can reach has a name.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>

namespace lumaroq::test {
namespace {

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    QString out = object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ')
            + (object->objectName().isEmpty() ? QStringLiteral("(no key)") : object->objectName())
                         : QStringLiteral("item");
    if (QAccessibleInterface *parent = iface->parent(); parent && parent->object())
        out += QStringLiteral(" in ") + QString::fromLatin1(parent->object()->metaObject()->className()) + QLatin1Char(' ')
            + parent->object()->objectName();
    return out;
}

// The shown controls without a name, walking the tree a reader walks from the window down: every
// control that takes the focus and every button, field and list item, whether it takes the focus or not.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    if ((state.focusable || isControl(iface->role())) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(describe(iface));
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

struct ProgramAccessibilityTest : ProgramFixture {
    QStringList unnamedControls() const
    {
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
        return unnamed;
    }

    void expectAllNamed(const char *screen) const
    {
        const QStringList unnamed = unnamedControls();
        EXPECT_TRUE(unnamed.isEmpty()) << screen << ": " << unnamed.join(QStringLiteral("; ")).toStdString();
    }

    QString nameOf(const QString &key) const
    {
        QWidget *widget = find(key);
        QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("(not shown)");
    }
};

} // namespace

TEST_F(ProgramAccessibilityTest, EveryControlOfTheMainScreensHasAName)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    ASSERT_TRUE(settled());
    expectAllNamed("sign-in");

    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(type(QStringLiteral("conversation-search"), QStringLiteral("tri")));
    ASSERT_TRUE(waitFor(QStringLiteral("conversation-search-clear")));
    // The icon-only buttons read their tips.
    for (const char *key : {"voice-mic", "attach", "send", "conversation-sort", "conversation-search-clear"}) {
        SCOPED_TRACE(key);
        QWidget *button = find(QString::fromLatin1(key));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(nameOf(QString::fromLatin1(key)), button->toolTip());
    }
    EXPECT_EQ(nameOf(QStringLiteral("conversation-search")), QStringLiteral("Search conversations"));
    EXPECT_EQ(nameOf(QStringLiteral("composer-input")), QStringLiteral("Message Lumaroq"));
    EXPECT_EQ(nameOf(QStringLiteral("conversation-rows")), QStringLiteral("Conversations"));
    expectAllNamed("home, searching");
    find<QLineEdit>(QStringLiteral("conversation-search"))->clear();

    ask(QStringLiteral("Tell me about the stand-in"));
    ASSERT_TRUE(waitForReceipt()) << "the answer streamed in";
    ASSERT_TRUE(settled());
    expectAllNamed("the chat with its answer");
    QAccessibleInterface *library = QAccessible::queryAccessibleInterface(find(QStringLiteral("conversation-rows")));
    ASSERT_TRUE(library && library->childCount() >= 1);
    EXPECT_FALSE(library->child(0)->text(QAccessible::Name).isEmpty()) << "the new conversation's row";

    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(waitFor(QStringLiteral("settings-nav-appearance"))) << "the settings show";
    ASSERT_TRUE(settled());
    expectAllNamed("settings");
}

} // namespace lumaroq::test
