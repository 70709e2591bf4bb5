// The house style for a keyboard user: where the keyboard is shows on every button, and Enter presses one.
#include "vexarin_ai/ui/theme/house_style.h"
#include "testing/async_test.h"
#include "testing/text_contrast.h"
#include "vexarin_ai/ui/limited_text_edit.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumaroq;
using namespace std::chrono_literals;

namespace {

// A button that paints its own face, as the sidebar's and the settings' rows do, with no focus mark of its own.
class PaintedButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(6, 6, -6, -6), Qt::darkGray);
    }
};

QColor over(const QColor &top, const QColor &below)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// A window of a field and the buttons after it in the Tab order, each in the style.
struct Window {
    explicit Window(HouseStyle &style)
    {
        window.setPalette(style.theme().palette());
        auto *column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        icon = new QToolButton(&window);
        icon->setIcon(lineIcon(LineIcon::Settings, style.theme().colors.onSurfaceVariant));
        icon->setAutoRaise(true);
        icon->setFixedSize(36, 36);
        icon->setFocusPolicy(Qt::StrongFocus);
        painted = new PaintedButton(&window);
        painted->setFixedSize(120, 40);
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(icon), static_cast<QWidget *>(painted)}) {
            w->setStyle(&style);
            column->addWidget(w);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        test::spinUntil([&] { return window.isActiveWindow(); }, 10s);
    }

    // The button as the window paints it, on the page background.
    QImage shot(QWidget *button, const AppTheme &theme) const
    {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.pageBackground);
        button->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    // Moves the focus as the keyboard does, from the field on.
    void tabTo(QWidget *target)
    {
        field->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 4 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    QWidget window;
    QLineEdit *field;
    QToolButton *icon;
    PaintedButton *painted;
};

} // namespace

TEST(HouseStyleTest, TheFocusRingStandsOutFromEverySurfaceAControlStandsOn)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        const TonalScheme &c = theme.colors;
        struct Surface { const char *name; QColor colour; };
        const Surface surfaces[] = {
            {"page", theme.pageBackground},        {"shell (sidebar)", theme.shellBackground},
            {"surface (cards)", c.surface},        {"container (fields, chips)", c.surfaceContainer},
            {"highest (composer, chosen row)", c.surfaceContainerHighest},
            {"secondary container (chosen section)", c.secondaryContainer},
            {"primary container (chosen chip)", c.primaryContainer},
        };
        for (const auto &s : surfaces) {
            SCOPED_TRACE(s.name);
            EXPECT_GE(test::contrastRatio(theme.focusRing.color.rgb(), s.colour.rgb()), 3.0);
        }
        // On a filled button the ring is the label's colour at 80 % over the fill.
        QColor label = c.onPrimary;
        label.setAlphaF(0.8f);
        EXPECT_GE(test::contrastRatio(over(label, c.primary).rgb(), c.primary.rgb()), 3.0);
        EXPECT_GE(theme.focusRing.width, 2);
    }
}

TEST(HouseStyleTest, TheKeyboardsPlaceShowsOnIconButtonsAndPaintedButtons)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        HouseStyle style(theme);
        Window w(style);
        for (QWidget *button : {static_cast<QWidget *>(w.icon), static_cast<QWidget *>(w.painted)}) {
            SCOPED_TRACE(button == w.icon ? "icon button" : "painted button");
            w.field->setFocus(Qt::OtherFocusReason);
            const QImage idle = w.shot(button, theme);
            w.tabTo(button);
            ASSERT_EQ(QApplication::focusWidget(), button);
            const QImage focused = w.shot(button, theme);
            EXPECT_NE(focused, idle);
            // The ring runs inside the edge, in the theme's focus colour, where the face leaves the background.
            const int middle = button->height() / 2;
            EXPECT_EQ(idle.pixelColor(0, middle), theme.pageBackground);
            EXPECT_EQ(focused.pixelColor(0, middle), theme.focusRing.color);
            EXPECT_EQ(focused.pixelColor(button->width() - 1, middle), theme.focusRing.color);
            EXPECT_EQ(focused.pixelColor(button->width() / 2, 0), theme.focusRing.color);
        }
    }
}

// The check boxes and the multi-line fields show the keyboard's place as the one-line fields do: a check box without a
// text of its own (the terms of registration, its text a label beside it) as much as one with a text, and a field of
// several lines (a memory note, a project's instructions) with the field's stroke in the focus colour.
TEST(HouseStyleTest, TheKeyboardsPlaceShowsOnCheckBoxesAndFieldsOfSeveralLines)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        HouseStyle style(theme);
        QWidget window;
        window.setPalette(theme.palette());
        auto *column = new QVBoxLayout(&window);
        auto *start = new QLineEdit(&window);
        auto *bare = new QCheckBox(&window);
        auto *worded = new QCheckBox(QStringLiteral("Remember me"), &window);
        auto *note = new LimitedTextEdit(1000, 1, 2, &window);
        for (QWidget *w : {static_cast<QWidget *>(start), static_cast<QWidget *>(bare), static_cast<QWidget *>(worded),
                           static_cast<QWidget *>(note)}) {
            w->setStyle(&style);
            column->addWidget(w, 0, Qt::AlignLeft);
        }
        note->setFixedWidth(240);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(test::spinUntil([&] { return window.isActiveWindow(); }, 10s));
        const auto shot = [&](QWidget *w) {
            QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(theme.pageBackground);
            w->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        // The pixels of the focus colour in the widget's picture.
        const auto marked = [&](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == theme.focusRing.color;
            return count;
        };
        for (QWidget *w : {static_cast<QWidget *>(bare), static_cast<QWidget *>(worded), static_cast<QWidget *>(note)}) {
            SCOPED_TRACE(w == bare ? "a check box without text" : w == worded ? "a check box with text" : "a note field");
            start->setFocus(Qt::OtherFocusReason);
            const QImage idle = shot(w);
            for (int i = 0; i < 4 && QApplication::focusWidget() != w; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), w);
            const QImage focused = shot(w);
            EXPECT_EQ(marked(idle), 0);
            // A mark all round: at least two of its sides' worth of pixels in the focus colour.
            EXPECT_GE(marked(focused), 2 * std::min(w->width(), w->height()) - 8)
                << "of " << w->width() << " x " << w->height();
        }
        // The field's stroke, as a one-line field's.
        EXPECT_EQ(shot(note).pixelColor(note->width() / 2, 0), theme.colors.primary);
        EXPECT_EQ(shot(note).pixelColor(0, 0), theme.pageBackground) << "the cut corner stays empty";
    }
}

TEST(HouseStyleTest, FocusGivenByThePointerShowsNoRing)
{
    const AppTheme theme = AppTheme::light();
    HouseStyle style(theme);
    Window w(style);
    ASSERT_FALSE(w.window.testAttribute(Qt::WA_KeyboardFocusChange));
    const QImage idle = w.shot(w.painted, theme);
    w.painted->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(w.painted->hasFocus());
    EXPECT_EQ(w.shot(w.painted, theme), idle);
}

TEST(HouseStyleTest, EnterAndSpacePressAFocusedButton)
{
    const AppTheme theme = AppTheme::light();
    HouseStyle style(theme);
    QPushButton push(QStringLiteral("Push"));
    QToolButton tool;
    PaintedButton painted;
    struct Key { const char *why; Qt::Key key; Qt::KeyboardModifiers modifiers; int presses; };
    const Key keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Shift+Return is no press", Qt::Key_Return, Qt::ShiftModifier, 0},
    };
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(&push), static_cast<QAbstractButton *>(&tool),
                                    static_cast<QAbstractButton *>(&painted)}) {
        SCOPED_TRACE(button->metaObject()->className());
        button->setStyle(&style);
        // A shown widget is polished; these stay hidden, so they are polished by hand.
        button->ensurePolished();
        for (const auto &k : keys) {
            SCOPED_TRACE(k.why);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTest::keyClick(button, k.key, k.modifiers);
            EXPECT_EQ(clicked.count(), k.presses);
        }
        // A held Enter presses once.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &first);
        QApplication::sendEvent(button, &repeat);
        QApplication::sendEvent(button, &repeat);
        EXPECT_EQ(clicked.count(), 1);
    }

    // A check box leaves Enter to its dialog, and Space toggles it as before.
    QCheckBox box(QStringLiteral("Remember"));
    box.setStyle(&style);
    box.ensurePolished();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(enter.isAccepted()) << "passed on to the dialog";
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked());
}
