#include "vexarin_ai/features/home/empty_home.h"
#include "vexarin_ai/features/home/suggestion_group_chip.h"
#include "vexarin_ai/features/home/suggestion_panel.h"

#include "testing/async_test.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace lumaroq::test {
namespace {

using namespace std::chrono_literals;

class EmptyHomeTest : public ::testing::Test {
protected:
    void make(bool bridge, QSize size = QSize(900, 700))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit;
        field->setObjectName(QStringLiteral("composer-input"));
        home = new EmptyHome(l10n, field, [this](const QString &text) { picked.append(text); }, bridge, window.get());
        column->addWidget(home);
        window->show();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        QCoreApplication::processEvents();
    }

    void TearDown() override { window.reset(); }

    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }
    void click(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Escape as the focused control sends it: what it does not take goes up to its parents.
    // Whether the panel's growth or the scroll to its end, the view's own animations, is still running.
    bool animating() const
    {
        const auto animations = home->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly);
        return std::any_of(animations.begin(), animations.end(),
                           [](QAbstractAnimation *a) { return a->state() == QAbstractAnimation::Running; });
    }
    bool escape(QWidget *target, bool repeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        press.ignore();
        QApplication::sendEvent(target, &press);
        return press.isAccepted();
    }

    AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    std::unique_ptr<QWidget> window;
    EmptyHome *home = nullptr;
    QLineEdit *field = nullptr;
    QStringList picked;
};

TEST_F(EmptyHomeTest, TheBlenderGroupShowsOnlyWithTheDesktopBridge)
{
    make(false);
    EXPECT_EQ(home->shownGroups(), (QStringList {"write", "code", "files", "products", "plan"}));
    EXPECT_FALSE(find(QStringLiteral("suggestion-group-blender")));
    EXPECT_TRUE(find(QStringLiteral("empty-home")));
    EXPECT_EQ(field->parentWidget(), find(QStringLiteral("empty-home"))) << "the content sits in the column";

    make(true);
    EXPECT_EQ(home->shownGroups(), (QStringList {"write", "code", "files", "blender", "products", "plan"}));
    auto *chip = find<SuggestionGroupChip>(QStringLiteral("suggestion-group-blender"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("3D and Blender"));
    EXPECT_EQ(chip->height(), 36);
}

TEST_F(EmptyHomeTest, ChipsOpenSwitchAndCloseOnePanel)
{
    make(false);
    EXPECT_FALSE(home->panel());
    click(QStringLiteral("suggestion-group-code"));
    EXPECT_EQ(home->openGroup(), QStringLiteral("code"));
    ASSERT_TRUE(find(QStringLiteral("suggestion-panel-code")));
    EXPECT_TRUE(find<SuggestionGroupChip>(QStringLiteral("suggestion-group-code"))->selected());

    // Another chip switches the panel; the open group's chip closes it.
    click(QStringLiteral("suggestion-group-plan"));
    EXPECT_EQ(home->openGroup(), QStringLiteral("plan"));
    ASSERT_TRUE(home->panel());
    EXPECT_EQ(home->panel()->groupId(), QStringLiteral("plan"));
    EXPECT_FALSE(find<SuggestionGroupChip>(QStringLiteral("suggestion-group-code"))->selected());
    click(QStringLiteral("suggestion-group-plan"));
    EXPECT_FALSE(home->openGroup());
    EXPECT_FALSE(home->panel());

    // The panel's close button.
    click(QStringLiteral("suggestion-group-files"));
    click(QStringLiteral("suggestion-panel-close"));
    EXPECT_FALSE(home->openGroup());
    EXPECT_TRUE(picked.isEmpty()) << "nothing is suggested by opening and closing";
}

// Records each height a widget is given.
class HeightLog : public QObject {
public:
    explicit HeightLog(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            seen.append(static_cast<QWidget *>(watched)->height());
        return false;
    }
    QList<int> seen;
};

TEST_F(EmptyHomeTest, ThePanelAreaGrowsOverItsAnimationAndShrinksBackWhenClosed)
{
    make(false);
    EXPECT_EQ(home->panelArea()->height(), 0);
    QWidget *area = home->panelArea();
    // Every height the area takes, however late a loaded machine runs the animation's frames.
    HeightLog heights(area);
    click(QStringLiteral("suggestion-group-write"));
    ASSERT_TRUE(spinUntil([&] { return area->height() > 200 && !animating(); }, 20s));
    const int open = area->height();
    EXPECT_TRUE(std::any_of(heights.seen.begin(), heights.seen.end(), [&](int h) { return h > 0 && h < open; }))
        << "the height animates from nothing";
    EXPECT_EQ(open, home->panel()->geometry().bottom() + 1) << "the area ends with its panel";
    EXPECT_EQ(home->panel()->y(), 12);
    click(QStringLiteral("suggestion-group-write"));
    ASSERT_TRUE(spinUntil([&] { return area->height() == 0; }, 20s));
}

TEST_F(EmptyHomeTest, PickingASuggestionClosesThePanelAndHandsOverTheFullText)
{
    make(false);
    struct Case { const char *group; int n; const char *text; const char *shown; };
    const Case cases[] = {
        {"write", 2, "Rewrite this text so it is shorter and clearer:\n\n", "Rewrite this text so it is shorter and clearer:"},
        {"code", 5, "Write a SQL query that ", "Write a SQL query that"},
        {"plan", 1, "Plan my week. This is what I need to get done: ", "Plan my week. This is what I need to get done:"},
        {"files", 1, "Summarise the attached file in five bullet points.", "Summarise the attached file in five bullet points."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        picked.clear();
        click(QStringLiteral("suggestion-group-") + c.group);
        auto *row = find<QAbstractButton>(QStringLiteral("suggestion-task-%1-%2").arg(c.group).arg(c.n));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), QString::fromUtf8(c.text));
        QTest::mouseClick(row, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(picked, QStringList {QString::fromUtf8(c.text)}) << "trailing spaces and line breaks included";
        EXPECT_FALSE(home->openGroup());
    }
    // Every group has its five rows.
    for (const QString &group : home->shownGroups()) {
        click(QStringLiteral("suggestion-group-") + group);
        for (int n = 1; n <= 5; ++n)
            EXPECT_TRUE(find(QStringLiteral("suggestion-task-%1-%2").arg(group).arg(n))) << group.toStdString() << n;
        click(QStringLiteral("suggestion-panel-close"));
    }
}

TEST_F(EmptyHomeTest, EscapeClosesAnOpenPanelOnlyAndOtherwisePassesOn)
{
    make(false);
    // Nothing open: Escape is not this view's and goes on to the chat around it.
    EXPECT_FALSE(escape(field));

    click(QStringLiteral("suggestion-group-products"));
    field->setFocus();
    EXPECT_FALSE(escape(field, true)) << "a repeat is not a press";
    EXPECT_TRUE(home->openGroup());
    EXPECT_TRUE(escape(field)) << "handled: it goes no further";
    EXPECT_FALSE(home->openGroup());
    EXPECT_FALSE(escape(field));

    // Opened from the keyboard's side: focus moves into the view, so Escape reaches it.
    window->setFocus();
    home->toggle(QStringLiteral("code"));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused == home || home->isAncestorOf(focused));
    EXPECT_TRUE(escape(focused));
    EXPECT_FALSE(home->openGroup());
}

TEST_F(EmptyHomeTest, AnOpenPanelScrollsIntoViewOnlyAsFarAsItsEnd)
{
    make(false, QSize(480, 420));
    QScrollBar *bar = home->scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    click(QStringLiteral("suggestion-group-write"));
    // The scroll starts once the panel has grown and ends where it was headed, however late a busy machine runs
    // the frames of either.
    ASSERT_TRUE(spinUntil([&] { return bar->value() > 0 && !animating(); }, 20s));
    const int end = home->panelArea()->mapTo(home->scrollArea()->widget(), QPoint(0, home->panelArea()->height())).y();
    const int target = std::min(bar->maximum(), end - home->scrollArea()->viewport()->height());
    EXPECT_EQ(bar->value(), target) << "as far as the panel's end";
    spin(200ms);
    EXPECT_EQ(bar->value(), target) << "and no further";
}

// A machine too busy for the growth's frames shows the panel whole in its first frame; the scroll still goes to the
// panel's end, though the scroll range catches up with the grown panel only after the growth has ended.
TEST_F(EmptyHomeTest, APanelThatGrewInOneFrameStillScrollsToItsEnd)
{
    make(false, QSize(480, 420));
    QScrollBar *bar = home->scrollArea()->verticalScrollBar();
    click(QStringLiteral("suggestion-group-write"));
    QVariantAnimation *growth = nullptr;
    for (auto *animation : home->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly))
        if (animation->state() == QAbstractAnimation::Running)
            growth = animation;
    ASSERT_TRUE(growth);
    growth->setCurrentTime(growth->totalDuration());
    ASSERT_TRUE(spinUntil([&] { return bar->value() > 0 && !animating(); }, 20s));
    const int end = home->panelArea()->mapTo(home->scrollArea()->widget(), QPoint(0, home->panelArea()->height())).y();
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), end - home->scrollArea()->viewport()->height()));
}

TEST_F(EmptyHomeTest, MarginsFollowTheAvailableSpace)
{
    make(false, QSize(500, 600));
    QWidget *column = find(QStringLiteral("empty-home"));
    EXPECT_EQ(column->x(), 16);
    EXPECT_EQ(column->y(), std::max(24, int(home->height() * 0.38 - 120)));
    make(false, QSize(1400, 900));
    column = find(QStringLiteral("empty-home"));
    EXPECT_EQ(column->width(), 760);
    EXPECT_NEAR(column->x() + column->width() / 2, home->scrollArea()->viewport()->width() / 2, 1);
    EXPECT_EQ(column->y(), int(home->height() * 0.38 - 120));
}

} // namespace
} // namespace lumaroq::test
