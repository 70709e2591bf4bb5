#include "vexarin_kit/ui/vexarin_focus_guide.h"

#include "vexarin_kit/tests/focus_screens.h"

#include "testing/async_test.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

using namespace focus_screens;

namespace {

std::string keysOf(const QStringList &keys)
{
    return keys.join(QStringLiteral(", ")).toStdString();
}

QString focusKey()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

void press(bool forward)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// Where Tab (or Shift+Tab) takes the focus, from the focused control round to it again.
QStringList round(bool forward)
{
    QStringList stops {focusKey()};
    for (int i = 0; i < 30; ++i) {
        press(forward);
        if (focusKey() == stops.first())
            break;
        stops.append(focusKey());
    }
    return stops;
}

const QStringList twoColumns {"collapse", "new", "toggle", "project", "a", "b", "c", "menu", "field", "send"};

QStringList backwards(QStringList keys)
{
    std::reverse(keys.begin() + 1, keys.end());
    return keys;
}

} // namespace

// Tab and Shift+Tab go through the screen in reading order, in either direction of the layout, however its widgets
// were made; a sidebar made again after the rest (as it slides back in) is still read first.
TEST(VexarinFocusGuideTest, TabAndShiftTabFollowTheScreen)
{
    VexarinFocusGuide guide;
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        TwoColumns screen(direction);
        screen.show();
        for (bool again : {false, true}) {
            SCOPED_TRACE(again ? "the sidebar made again" : "as first made");
            if (again)
                screen.buildSidebar();
            screen.window->findChild<QWidget *>(QStringLiteral("collapse"))->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(keysOf(round(true)), keysOf(twoColumns)) << "Tab";
            EXPECT_EQ(keysOf(round(false)), keysOf(backwards(twoColumns))) << "Shift+Tab";
        }
    }
}

// Tab into a scrolled column from the control before it lands on the first control in view, Shift+Tab from the one
// after it on the last in view: the column stays where the user reads. From there the keys go on in reading order,
// bringing each control they reach into view.
TEST(VexarinFocusGuideTest, TabIntoAScrolledAreaLandsOnWhatIsInView)
{
    VexarinFocusGuide guide;
    ScrolledColumn screen;
    screen.show();
    // Rows 7 and 8 in view.
    screen.bar()->setValue(screen.rows[7]->y() - 20);
    const int at = screen.bar()->value();
    ASSERT_TRUE(screen.seen(screen.rows[7]) && screen.seen(screen.rows[8]) && !screen.seen(screen.rows[6]));

    screen.before->setFocus(Qt::OtherFocusReason);
    press(true);
    EXPECT_EQ(focusKey().toStdString(), std::string("row-7"));
    EXPECT_EQ(screen.bar()->value(), at);
    // On up, out of where the column stood, and back.
    press(false);
    EXPECT_EQ(focusKey().toStdString(), std::string("row-6"));
    EXPECT_TRUE(screen.seen(screen.rows[6]));
    press(true);
    EXPECT_EQ(focusKey().toStdString(), std::string("row-7"));

    screen.bar()->setValue(at);
    screen.after->setFocus(Qt::OtherFocusReason);
    press(false);
    EXPECT_EQ(focusKey().toStdString(), std::string("row-8"));
    EXPECT_EQ(screen.bar()->value(), at);
    press(true);
    EXPECT_EQ(focusKey().toStdString(), std::string("row-9"));
    EXPECT_TRUE(screen.seen(screen.rows[9]));
}

// A control that the keyboard or the program focuses is brought into view wherever the column stood; one that a click
// or the window's return to the front focuses leaves the column where it is.
TEST(VexarinFocusGuideTest, AControlFocusedByTheKeyboardOrTheProgramIsScrolledIntoView)
{
    VexarinFocusGuide guide;
    ScrolledColumn screen;
    auto *label = new QLabel(QStringLiteral("&Find"), screen.window.get());
    label->setBuddy(screen.rows[11]);
    screen.window->layout()->addWidget(label);
    screen.show();
    const int gap = screen.rows[5]->y() + 200;

    struct Case {
        const char *why;
        std::function<void()> act;
        int row;
        bool scrolls;
    };
    const Case cases[] = {
        {"Tab from before, nothing in view: the first row", [&] {
             screen.before->setFocus(Qt::OtherFocusReason);
             press(true);
         }, 0, true},
        {"Shift+Tab from after, nothing in view: the last row", [&] {
             screen.after->setFocus(Qt::OtherFocusReason);
             press(false);
         }, 11, true},
        {"the program", [&] { screen.rows[3]->setFocus(Qt::OtherFocusReason); }, 3, true},
        {"the buddy's shortcut", [&] { QTest::keyClick(screen.window.get(), Qt::Key_F, Qt::AltModifier); }, 11, true},
        {"a click", [&] { screen.rows[3]->setFocus(Qt::MouseFocusReason); }, 3, false},
        {"the window's return", [&] { screen.rows[3]->setFocus(Qt::ActiveWindowFocusReason); }, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        screen.before->setFocus(Qt::OtherFocusReason);
        screen.bar()->setValue(gap);
        ASSERT_FALSE(std::any_of(screen.rows.begin(), screen.rows.end(), [&](QWidget *r) { return screen.seen(r); }));
        c.act();
        ASSERT_EQ(QApplication::focusWidget(), screen.rows[c.row]);
        if (c.scrolls)
            EXPECT_TRUE(screen.seen(screen.rows[c.row])) << "at " << screen.inView(screen.rows[c.row]).y();
        else
            EXPECT_EQ(screen.bar()->value(), gap);
    }
}

// A control taller than the view that is partly in view stays where it is (it shows its own place: a caret, a row);
// a field brings its caret into view. In areas inside areas, the control comes into view in each of them.
TEST(VexarinFocusGuideTest, TallControlsAndAreasInsideAreas)
{
    VexarinFocusGuide guide;
    ScrolledColumn screen;
    auto *tall = new QWidget(screen.content);
    tall->setObjectName(QStringLiteral("tall"));
    tall->setFocusPolicy(Qt::StrongFocus);
    tall->setFixedHeight(800);
    auto *field = new QPlainTextEdit(screen.content);
    field->setFixedHeight(600);
    field->setPlainText(QStringLiteral("line\n").repeated(30) + QStringLiteral("end"));
    auto *inner = new QScrollArea(screen.content);
    inner->setFixedHeight(80);
    auto *innerContent = new QWidget;
    auto *deep = button("deep", innerContent);
    deep->move(10, 400);
    innerContent->resize(300, 500);
    inner->setWidget(innerContent);
    auto *column = static_cast<QVBoxLayout *>(screen.content->layout());
    column->insertWidget(0, tall);
    column->addWidget(field);
    column->addWidget(inner);
    screen.show();

    screen.bar()->setValue(tall->y() + 300);
    int at = screen.bar()->value();
    tall->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(screen.bar()->value(), at) << "the tall control stays";

    screen.bar()->setValue(field->y() + 100);
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    field->setFocus(Qt::OtherFocusReason);
    const QRect caret(field->viewport()->mapTo(screen.area->viewport(), field->cursorRect().topLeft()),
                      field->cursorRect().size());
    EXPECT_TRUE(screen.area->viewport()->rect().contains(caret)) << "the caret at " << caret.y();

    screen.bar()->setValue(0);
    deep->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(inner->viewport()->rect().contains(QRect(deep->mapTo(inner->viewport(), QPoint()), deep->size())));
    EXPECT_TRUE(screen.seen(deep)) << "at " << screen.inView(deep).y();
}
