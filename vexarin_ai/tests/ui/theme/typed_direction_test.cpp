#include "vexarin_ai/ui/theme/typed_direction.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace lumaroq;

namespace {

const QString arabic = QStringLiteral("مرحبا بكم");

// Typed as a keyboard of that language types: one key event per character, carrying its text.
void typeInto(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Where the cursor stands, from the field's left, with the cursor at that place of the text.
int cursorXOf(QWidget *field, int position)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(field)) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        return edit->viewport()->mapTo(edit, edit->cursorRect(cursor).center()).x();
    }
    auto *line = qobject_cast<QLineEdit *>(field);
    line->setCursorPosition(position);
    return line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

int lengthOf(QWidget *field)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(field))
        return int(edit->toPlainText().size());
    return int(qobject_cast<QLineEdit *>(field)->text().size());
}

enum class Side { left, right };

// The side the text stands at: its start and its end (the cursor's place when it is empty) both in one
// half of the field, the nearer one close to that edge.
std::optional<Side> sideOf(QWidget *field)
{
    // A line edit scrolls its text into place as it paints: measured as shown.
    field->repaint();
    QCoreApplication::processEvents();
    const int start = cursorXOf(field, 0);
    const int end = cursorXOf(field, lengthOf(field));
    const int width = field->width();
    const int inset = 24;
    if (std::max(start, end) < width / 2 && std::min(start, end) < inset)
        return Side::left;
    if (std::min(start, end) > width / 2 && std::max(start, end) > width - inset)
        return Side::right;
    return std::nullopt;
}

std::unique_ptr<QWidget> makeField(bool multiLine)
{
    std::unique_ptr<QWidget> field;
    if (multiLine)
        field = std::make_unique<QPlainTextEdit>();
    else
        field = std::make_unique<QLineEdit>();
    field->resize(400, multiLine ? 90 : 32);
    return field;
}

} // namespace

// The first strong letter of what is typed decides where the text starts, whatever the window's direction;
// the empty field starts at the window's side, where its placeholder stands.
TEST(TypedDirectionTest, AFieldStartsAtTheSideOfWhatIsTypedAndEmptyAtTheWindows)
{
    struct Case {
        const char *why;
        Qt::LayoutDirection window;
        QString text;
        Side side;
    };
    const Case cases[] = {
        {"Arabic in an Arabic window", Qt::RightToLeft, arabic, Side::right},
        {"English in an Arabic window", Qt::RightToLeft, QStringLiteral("hello there"), Side::left},
        {"Arabic in an English window", Qt::LeftToRight, arabic, Side::right},
        {"English in an English window", Qt::LeftToRight, QStringLiteral("hello there"), Side::left},
        {"digits decide nothing, the Arabic after them does", Qt::LeftToRight, QStringLiteral("42 ") + arabic,
         Side::right},
        {"English first, Arabic after", Qt::RightToLeft, QStringLiteral("ok ") + arabic, Side::left},
        {"empty in an Arabic window", Qt::RightToLeft, QString(), Side::right},
        {"empty in an English window", Qt::LeftToRight, QString(), Side::left},
    };
    for (const bool multiLine : {true, false}) {
        SCOPED_TRACE(multiLine ? "a plain text edit" : "a line edit");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.why);
            std::unique_ptr<QWidget> field = makeField(multiLine);
            field->setLayoutDirection(c.window);
            followTypedDirection(field.get());
            field->show();
            typeInto(field.get(), c.text);
            QCoreApplication::processEvents();
            EXPECT_EQ(sideOf(field.get()), c.side);
        }
    }
}

// Emptied again, a field goes back to the window's side; a language switch moves the side of an empty
// field with the window, and leaves a typed text where it stands.
TEST(TypedDirectionTest, TheSideFollowsTheTextAsItChangesAndTheWindowAsItTurns)
{
    for (const bool multiLine : {true, false}) {
        SCOPED_TRACE(multiLine ? "a plain text edit" : "a line edit");
        std::unique_ptr<QWidget> field = makeField(multiLine);
        field->setLayoutDirection(Qt::RightToLeft);
        followTypedDirection(field.get());
        field->show();
        typeInto(field.get(), QStringLiteral("hello"));
        EXPECT_EQ(sideOf(field.get()), Side::left);
        if (auto *edit = qobject_cast<QPlainTextEdit *>(field.get()))
            edit->clear();
        else
            qobject_cast<QLineEdit *>(field.get())->clear();
        EXPECT_EQ(sideOf(field.get()), Side::right) << "emptied: the window's side";

        field->setLayoutDirection(Qt::LeftToRight);
        EXPECT_EQ(sideOf(field.get()), Side::left) << "the window turned";
        typeInto(field.get(), arabic);
        EXPECT_EQ(sideOf(field.get()), Side::right);
        field->setLayoutDirection(Qt::RightToLeft);
        EXPECT_EQ(sideOf(field.get()), Side::right) << "the typed text stays";
    }
}

// An alignment the code gave a field (a centred code field) is its own: typing never moves it.
TEST(TypedDirectionTest, AnAlignmentTheCodeChoseIsKept)
{
    QLineEdit line;
    line.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    line.setLayoutDirection(Qt::RightToLeft);
    followTypedDirection(&line);
    typeInto(&line, QStringLiteral("hello"));
    line.clear();
    EXPECT_EQ(line.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);

    QPlainTextEdit edit;
    QTextOption option = edit.document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    edit.document()->setDefaultTextOption(option);
    edit.setLayoutDirection(Qt::RightToLeft);
    followTypedDirection(&edit);
    typeInto(&edit, arabic);
    EXPECT_EQ(edit.document()->defaultTextOption().alignment(), Qt::AlignHCenter);
}

// The program's fields get the rule from the house style, which follows every field it polishes.
TEST(TypedDirectionTest, TheHouseStyleGivesItToTheFieldsItPolishes)
{
    HouseStyle style(AppTheme::light());
    for (const bool multiLine : {true, false}) {
        SCOPED_TRACE(multiLine ? "a plain text edit" : "a line edit");
        std::unique_ptr<QWidget> field = makeField(multiLine);
        const auto plain = qScopeGuard([&] { field->setStyle(nullptr); });
        field->setLayoutDirection(Qt::RightToLeft);
        field->setStyle(&style);
        field->show();
        EXPECT_EQ(sideOf(field.get()), Side::right);
        typeInto(field.get(), QStringLiteral("hello"));
        EXPECT_EQ(sideOf(field.get()), Side::left);
    }
}
