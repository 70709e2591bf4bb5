#include "vexarin_kit/ui/vexarin_reading_order.h"

#include "vexarin_kit/tests/focus_screens.h"

#include <QCheckBox>
#include <QDialog>

#include <gtest/gtest.h>

using namespace focus_screens;

namespace {

std::string keysOf(const QList<QWidget *> &widgets)
{
    QStringList keys;
    for (const QWidget *w : widgets)
        keys.append(w->objectName());
    return keys.join(QStringLiteral(", ")).toStdString();
}

std::string keysOf(const QStringList &keys)
{
    return keys.join(QStringLiteral(", ")).toStdString();
}

const QStringList twoColumns {"collapse", "new", "toggle", "project", "a", "b", "c", "menu", "field", "send"};

} // namespace

// The sidebar is read whole before the pane beside it, each top to bottom and each row from its start, whatever order
// the widgets were made in; right to left the sidebar stands at the right and each row starts there, so the order
// read is the same.
TEST(VexarinReadingOrderTest, ColumnsAreReadWholeTopToBottomAndEachRowFromItsStart)
{
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        TwoColumns screen(direction);
        screen.show();
        EXPECT_EQ(keysOf(vexarinReadingOrder(screen.window.get())), keysOf(twoColumns));
        // Inside one widget: its own controls only.
        EXPECT_EQ(keysOf(vexarinReadingOrder(screen.sidebar)), "collapse, new, toggle, project, a, b, c");
        screen.buildSidebar();
        EXPECT_EQ(keysOf(vexarinReadingOrder(screen.window.get())), keysOf(twoColumns)) << "a sidebar made again";
    }
}

// What Tab cannot reach is left out: hidden controls, those of another window, those that take no focus by Tab. A
// disabled control keeps its place. A control whose focus goes to a part inside it is one stop; its parts are its own.
TEST(VexarinReadingOrderTest, OnlyWhatTabReachesIsInTheOrder)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *first = button("first", &window);
    auto *hidden = button("hidden", &window);
    auto *disabled = button("disabled", &window);
    auto *clickOnly = button("click-only", &window);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    auto *compound = new QWidget(&window);
    compound->setObjectName(QStringLiteral("compound"));
    auto *inner = new QLineEdit(compound);
    inner->setObjectName(QStringLiteral("compound-field"));
    auto *innerButton = button("compound-button", compound);
    (new QHBoxLayout(compound))->addWidget(inner);
    compound->layout()->addWidget(innerButton);
    compound->setFocusProxy(inner);
    auto *box = new QCheckBox(QStringLiteral("box"), &window);
    box->setObjectName(QStringLiteral("box"));
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(hidden), static_cast<QWidget *>(disabled),
                       static_cast<QWidget *>(clickOnly), compound, static_cast<QWidget *>(box)})
        column->addWidget(w);
    hidden->hide();
    disabled->setEnabled(false);
    QDialog dialog(&window);
    button("in-dialog", &dialog);
    window.show();
    dialog.show();

    EXPECT_EQ(keysOf(vexarinReadingOrder(&window)), "first, disabled, compound, box");
}

// Side by side stand what shares a height, whatever their tops: a control lower than a taller neighbour's top still
// comes after it when they overlap, and one below them both comes after both.
TEST(VexarinReadingOrderTest, ARowIsWhatOverlapsInHeight)
{
    QWidget window;
    window.resize(400, 300);
    const auto place = [&](const char *key, QRect rect) { button(key, &window)->setGeometry(rect); };
    place("below", {0, 200, 100, 30});
    place("right-low", {200, 40, 100, 30});
    place("left-tall", {0, 0, 100, 120});
    place("right-high", {200, 0, 100, 30});
    place("last-right", {300, 200, 50, 30});
    window.show();
    EXPECT_EQ(keysOf(vexarinReadingOrder(&window)), "left-tall, right-high, right-low, below, last-right");
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(keysOf(vexarinReadingOrder(&window)), "right-high, right-low, left-tall, last-right, below")
        << "placed by hand, the same places read from the right";
}

// The chain runs through the controls in that order and from the last on to the first again.
TEST(VexarinReadingOrderTest, TheFocusChainFollowsTheOrder)
{
    TwoColumns screen;
    screen.show();
    vexarinFollowReadingOrder(screen.window.get());
    QWidget *first = screen.window->findChild<QWidget *>(QStringLiteral("collapse"));
    QStringList chain {first->objectName()};
    for (QWidget *w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            chain.append(w->objectName());
    EXPECT_EQ(keysOf(chain), keysOf(twoColumns));
}
