#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QProxyStyle>
#include <QStyleOption>

#include <functional>

namespace lumaroq {

// Paints every standard control in the house shape with the colours of one AppTheme. Controls
// pick their kind through dynamic properties:
//   houseVariant on a QPushButton: "filled" (default), "outlined", "text" (a flat button too), "chip";
//   houseRole on a QFrame: "card", "dialog", "sheet", "menu", "snackbar", "tile";
//   houseError on a text field: true while its content is refused.
// A framed text field of several lines (QPlainTextEdit, QTextEdit) is a field as a line edit is: the same
// fill and strokes, the focused stroke among them.
// What it polishes a screen reader can name (followAccessibleName), its text fields read in the direction
// of what is typed (followTypedDirection), and a plain scroll area leaves the Tab order to the controls it
// frames.
//
// The keyboard's place shows on every button it reaches, once the keyboard has moved the focus in the
// window: the theme's focus ring inside the control's shape, on the standard buttons and on the
// buttons that paint their own face, after they painted; on a check box around its box, with room for it
// inside the check box whether or not it has a text of its own. Enter presses a focused button as Space
// does (check boxes and radio buttons keep Enter for their dialog's default button).
class HouseStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr const char *variantProperty = "houseVariant";
    static constexpr const char *roleProperty = "houseRole";
    static constexpr const char *errorProperty = "houseError";

    explicit HouseStyle(AppTheme theme);

    const AppTheme &theme() const { return m_theme; }

    // Installs the style, its palette and its font on the application; later calls switch theme.
    static HouseStyle *install(const AppTheme &theme);
    // The theme a widget is painted with: the house style's, else one made for its palette's
    // brightness.
    static AppTheme themeOf(const QWidget *widget);

    void polish(QPalette &palette) override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Draws the theme's focus ring inside the shape of the rectangle; on a face filled with the primary colour,
    // pass the face's content colour: the ring goes in it, a little further in, where primary would not show.
    void paintFocusRing(QPainter *painter, const QRectF &rect, qreal cut, const QColor &onFill = QColor()) const;
    // Whether the widget shows the keyboard's place: it has the focus, and the keyboard has moved the focus in
    // its window.
    static bool showsKeyboardFocus(const QWidget *widget);

    // The shape of a framed surface of the given role ("card", "dialog", …); a plain cut 14 when
    // the role is unknown.
    VexarinCutBorder shapeOf(const QString &role) const;
    // Fills and strokes a surface of that role, with the card's shadow where it has one.
    void paintSurface(QPainter *painter, const QRectF &rect, const QString &role) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawButton(const QStyleOptionButton *option, QPainter *painter, const QWidget *widget) const;
    void drawField(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawIconAndText(const QStyleOptionButton &option, QPainter *painter, const QWidget *widget) const;
    QString variantOf(const QStyleOption *option, const QWidget *widget) const;

    AppTheme m_theme;
};

// Runs apply with the widget's theme now and again after every theme switch: how a widget that takes
// colours (palettes, style sheets, text formats, tinted icons, cached pixmaps) when it is built keeps
// them in the theme. See VexarinThemeWatch for when it runs.
// With a key, apply replaces what the widget followed under that key before.
void onThemeChange(QWidget *widget, std::function<void(const AppTheme &)> apply, const char *key = nullptr);

// Draws a label's text in the colour, where the house's roles give no colour of their own. The
// colour stays as given; inside an onThemeChange apply it follows the theme.
void setTextColour(QWidget *label, const QColor &colour);
// Draws a label's text in a colour role of the theme, in every theme; a later call replaces the role.
void setTextColour(QWidget *label, QColor TonalScheme::*role);

} // namespace lumaroq
