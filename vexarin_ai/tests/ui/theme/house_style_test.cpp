#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/theme/menu_rows.h"
#include "testing/text_contrast.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// A widget drawn by the style alone, on the page background.
QImage rendered(QWidget &widget, const AppTheme &theme)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(theme.pageBackground);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(HouseStyleTest, ButtonsHaveTheirCornersCut)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        HouseStyle style(theme);
        QPushButton filled(QStringLiteral("Go"));
        filled.setStyle(&style);
        filled.setPalette(theme.palette());
        filled.resize(120, 40);
        const QImage image = rendered(filled, theme);
        EXPECT_EQ(image.pixelColor(0, 0), theme.pageBackground);        // top left: cut
        EXPECT_EQ(image.pixelColor(119, 39), theme.pageBackground);     // bottom right: cut
        EXPECT_EQ(image.pixelColor(119, 0), theme.colors.primary);      // top right: square
        EXPECT_EQ(image.pixelColor(0, 39), theme.colors.primary);       // bottom left: square
        EXPECT_EQ(image.pixelColor(9, 1), theme.colors.primary);        // just past the cut of 8

        QPushButton outlined(QStringLiteral("Go"));
        outlined.setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
        outlined.setStyle(&style);
        outlined.resize(120, 40);
        const QImage outline = rendered(outlined, theme);
        EXPECT_NE(outline.pixelColor(119, 20), theme.pageBackground);              // the stroke
        EXPECT_EQ(outline.pixelColor(60, 3), theme.pageBackground);                // no fill
        EXPECT_EQ(outline.pixelColor(0, 0), theme.pageBackground);
    }
}

TEST(HouseStyleTest, FieldsShowTheirStateInTheStroke)
{
    const AppTheme theme = AppTheme::light();
    HouseStyle style(theme);
    QLineEdit edit;
    edit.setStyle(&style);
    edit.resize(200, 44);

    const auto stroke = [&](bool focused, bool error) {
        edit.setProperty(HouseStyle::errorProperty, error);
        QStyleOptionFrame option;
        option.initFrom(&edit);
        option.rect = edit.rect();
        option.state = QStyle::State_Enabled | (focused ? QStyle::State_HasFocus : QStyle::State_None);
        QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.pageBackground);
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &edit);
        painter.end();
        return std::pair{image.pixelColor(100, 0), image.pixelColor(0, 0)};
    };
    EXPECT_EQ(stroke(false, false).first, theme.fieldFill);       // no stroke when idle
    EXPECT_EQ(stroke(true, false).first, theme.colors.primary);   // focused: primary
    EXPECT_EQ(stroke(false, true).first, theme.colors.error);     // refused: error
    EXPECT_EQ(stroke(true, true).first, theme.colors.error);
    EXPECT_EQ(stroke(true, false).second, theme.pageBackground);  // the cut corner stays empty
}

TEST(HouseStyleTest, DividersAreLaidOutButInvisible)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        HouseStyle style(theme);
        for (auto shape : {QFrame::HLine, QFrame::VLine}) {
            QFrame line;
            line.setStyle(&style);
            line.setFrameShape(shape);
            line.setFrameShadow(QFrame::Sunken);
            line.resize(shape == QFrame::HLine ? QSize(100, 3) : QSize(3, 100));
            EXPECT_GT(shape == QFrame::HLine ? line.sizeHint().height() : line.sizeHint().width(), 0);
            const QImage image = rendered(line, theme);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(image.pixelColor(x, y), theme.pageBackground) << x << "," << y;
        }
    }
}

TEST(HouseStyleTest, FramesTakeTheShapeOfTheirRole)
{
    const AppTheme theme = AppTheme::dark();
    HouseStyle style(theme);
    EXPECT_EQ(style.shapeOf(QStringLiteral("card")), theme.cardShape);
    EXPECT_EQ(style.shapeOf(QStringLiteral("dialog")).cut, 22);
    EXPECT_EQ(style.shapeOf(QStringLiteral("sheet")).cut, 22);
    EXPECT_EQ(style.shapeOf(QStringLiteral("menu")).cut, 14);
    EXPECT_EQ(style.shapeOf(QStringLiteral("snackbar")).cut, 14);
    EXPECT_EQ(style.shapeOf(QStringLiteral("tile")).cut, 8);

    QFrame dialog;
    dialog.setStyle(&style);
    dialog.setProperty(HouseStyle::roleProperty, QStringLiteral("dialog"));
    dialog.setFrameShape(QFrame::StyledPanel);
    dialog.resize(200, 100);
    const QImage image = rendered(dialog, theme);
    EXPECT_EQ(image.pixelColor(2, 2), theme.pageBackground); // inside the cut of 22
    EXPECT_EQ(image.pixelColor(24, 1), theme.colors.surface);
    EXPECT_EQ(image.pixelColor(197, 97), theme.pageBackground);
}

TEST(HouseStyleTest, PasswordBulletsStandNoTallerThanTheLowerCaseLetters)
{
    const AppTheme theme = AppTheme::light();
    HouseStyle style(theme);
    for (auto role : {VexarinTextTheme::BodyLarge, VexarinTextTheme::BodyMedium}) {
        SCOPED_TRACE(int(role));
        QLineEdit edit;
        edit.setStyle(&style);
        edit.setPalette(theme.palette());
        edit.setFont(theme.text[role].font);
        edit.setEchoMode(QLineEdit::Password);
        edit.setText(QStringLiteral("secret"));
        edit.resize(240, 44);
        // The ink of the masked text: every row holding a pixel that is not the field's fill.
        const QImage image = rendered(edit, theme);
        int top = image.height(), bottom = -1;
        for (int y = 4; y < image.height() - 4; ++y) {
            for (int x = 8; x < image.width() - 8; ++x) {
                if (qGray(image.pixel(x, y)) < qGray(theme.fieldFill.rgb()) - 40) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(bottom, top) << "the bullets are drawn";
        const qreal xHeight = QFontMetricsF(edit.font()).xHeight();
        EXPECT_LE(bottom - top + 1, std::ceil(xHeight)) << "a bullet about as tall as an x, not as a capital";
    }
}

TEST(HouseStyleTest, ASnackBarsActionReadsOnTheSnackBar)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = AppTheme::of(dark);
        HouseStyle style(theme);
        QWidget window;
        window.setPalette(theme.palette());
        window.resize(600, 200);
        VexarinSnackBarHost host(&window);
        host.setStyle(&style);
        auto *action = host.findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
        ASSERT_TRUE(action);
        action->setStyle(&style);
        host.showSnackBar(QStringLiteral("Conversation deleted"), {.action = VexarinSnackBarAction{QStringLiteral("Undo"), [] {}}});
        window.show();
        QApplication::processEvents();
        ASSERT_TRUE(action->isVisible());
        const QImage image = window.grab(QRect(action->mapTo(&window, QPoint()), action->size())).toImage();
        EXPECT_GE(test::textContrast(image), 4.5);
    }
}

namespace {

// A paint device that keeps the texts drawn on it and nothing else.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    QStringList drawn() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        QStringList texts;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        using QPaintEngine::drawPolygon;
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace

TEST(HouseStyleTest, MenuEntriesOfEitherRowHeightShowTheirWholeText)
{
    for (const int rowHeight : {0, tallMenuRowHeight}) {
        SCOPED_TRACE(rowHeight);
        const AppTheme theme = AppTheme::of(false);
        HouseStyle style(theme);
        QMenu menu;
        menu.setStyle(&style);
        menu.setPalette(theme.palette());
        menu.setFont(theme.defaultFont);
        if (rowHeight)
            menu.setProperty(menuRowHeightProperty, rowHeight);
        const QStringList texts {QStringLiteral("Last activity"), QStringLiteral("Created"), QStringLiteral("Title")};
        for (const QString &text : texts) {
            QAction *action = menu.addAction(text);
            action->setCheckable(true);
            action->setChecked(text == texts.first());
        }
        menu.resize(menu.sizeHint());
        TextRecorder recorder(menu.size());
        QPainter painter(&recorder);
        menu.render(&painter);
        painter.end();
        for (const QString &text : texts)
            EXPECT_TRUE(recorder.drawn().contains(text))
                << text.toStdString() << " drawn as: " << recorder.drawn().join(QStringLiteral(" | ")).toStdString();
    }
}
