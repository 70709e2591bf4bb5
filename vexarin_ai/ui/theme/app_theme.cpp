#include "vexarin_ai/ui/theme/app_theme.h"

#include "vexarin_kit/visuals/vexarin_fonts.h"

namespace lumaroq {
namespace {

// The common default type scale before the house scale is laid over it; only its letter
// spacing survives, the house sets every family, size, height and weight.
VexarinTextTheme defaultTextTheme(const QColor &onSurface)
{
    constexpr qreal spacing[VexarinTextTheme::RoleCount] = {
        -0.25, 0, 0,        // display
        0, 0, 0,            // headline
        0, 0.15, 0.1,       // title
        0.5, 0.25, 0.4,     // body
        0.1, 0.5, 0.5,      // label
    };
    VexarinTextTheme theme;
    for (int i = 0; i < VexarinTextTheme::RoleCount; ++i) {
        QFont font;
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing[i]);
        theme.styles[size_t(i)].font = font;
    }
    for (auto role : {VexarinTextTheme::DisplayLarge, VexarinTextTheme::DisplayMedium, VexarinTextTheme::DisplaySmall,
                      VexarinTextTheme::BodyLarge, VexarinTextTheme::BodyMedium, VexarinTextTheme::BodySmall})
        theme[role].color = onSurface;
    return theme;
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

AppTheme AppTheme::light()
{
    return build(false);
}

AppTheme AppTheme::dark()
{
    return build(true);
}

AppTheme AppTheme::of(bool dark)
{
    return build(dark);
}

AppTheme AppTheme::build(bool dark)
{
    AppTheme t;
    t.isDark = dark;
    TonalScheme &c = t.colors;
    c = TonalScheme::fromSeed(QColor::fromRgba(seed), dark);
    const auto pick = [dark](QRgb light, QRgb darkValue) { return QColor::fromRgba(dark ? darkValue : light); };
    c.primary = pick(0xFF2470B4, 0xFF49A6EA);
    c.onPrimary = pick(0xFFFFFFFF, 0xFF0B0C0E);
    c.primaryContainer = pick(0xFFEFF6FC, 0xFF1A4064);
    c.onPrimaryContainer = pick(0xFF1A4064, 0xFFDBEAFE);
    c.surface = pick(0xFFFFFFFF, 0xFF141519);
    c.onSurface = pick(0xFF141519, 0xFFF6F7F9);
    c.onSurfaceVariant = pick(0xFF515A6E, 0xFFB1B8C5);
    c.surfaceContainer = c.surfaceContainerHigh = c.surfaceContainerHighest = pick(0xFFECEEF2, 0xFF1B1D22);
    t.pageBackground = pick(0xFFF6F7F9, 0xFF0B0C0E);
    t.shellBackground = pick(0xFFECEEF2, 0xFF16181C);
    t.cardShadow = pick(0xFFB1B8C5, 0xFF000000);
    t.divider = Qt::transparent;

    t.text = vexarinTextTheme(defaultTextTheme(c.onSurface));
    t.defaultFont = t.text[VexarinTextTheme::BodyMedium].font;
    t.defaultFont.setFamily(VexarinFonts::text());
    t.buttonFont = t.text[VexarinTextTheme::LabelLarge].font;
    t.buttonFont.setWeight(QFont::DemiBold);
    t.topBarTitleFont = t.text[VexarinTextTheme::TitleLarge].font;
    t.topBarTitleFont.setFamily(VexarinFonts::display());
    t.topBarTitleFont.setWeight(QFont::Bold);
    t.topBarBackground = t.pageBackground;
    t.topBarForeground = c.onSurface;

    t.buttonShape = {.cut = 8};
    t.outlinedButtonSide = {.color = withAlpha(c.primary, 0.5), .width = 1};
    t.listTileShape = {.cut = 8};
    t.chipShape = {.cut = 8};
    t.cardShape = {.cut = 14};
    if (dark)
        t.cardShape.side = {.color = QColor::fromRgba(0x4D93C8EE), .width = 0.5, .alignment = VexarinBorderSide::inside};
    t.fabShape = {.cut = 14};
    t.menuShape = {.cut = 14};
    t.snackBarShape = {.cut = 14};
    t.dialogShape = {.cut = 22};
    t.sheetShape = {.cut = 22};

    t.fieldBorder = {.cut = 8};
    t.fieldFocusedBorder = {.cut = 8, .borderSide = {.color = c.primary, .width = 2}};
    t.fieldErrorBorder = {.cut = 8, .borderSide = {.color = c.error, .width = 1.5}};
    t.fieldFocusedErrorBorder = {.cut = 8, .borderSide = {.color = c.error, .width = 2}};
    t.fieldFill = c.surfaceContainer;
    t.fieldHint = c.onSurfaceVariant;
    t.chipBackground = c.surfaceContainer;
    t.focusRing = {.color = c.primary, .width = 2};
    return t;
}

QPalette AppTheme::palette() const
{
    const TonalScheme &c = colors;
    QPalette p;
    const auto both = [&p](QPalette::ColorRole role, const QColor &colour) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
        p.setColor(QPalette::Disabled, role, colour);
    };
    both(QPalette::Window, pageBackground);
    both(QPalette::WindowText, c.onSurface);
    both(QPalette::Base, c.surface);
    both(QPalette::AlternateBase, c.surfaceContainer);
    both(QPalette::Text, c.onSurface);
    both(QPalette::Button, c.surfaceContainer);
    both(QPalette::ButtonText, c.onSurface);
    both(QPalette::BrightText, c.onError);
    both(QPalette::Highlight, c.primary);
    both(QPalette::HighlightedText, c.onPrimary);
    both(QPalette::Link, c.primary);
    both(QPalette::LinkVisited, c.primary);
    both(QPalette::PlaceholderText, c.onSurfaceVariant);
    both(QPalette::ToolTipBase, c.inverseSurface);
    both(QPalette::ToolTipText, c.onInverseSurface);
    both(QPalette::Light, c.surfaceBright);
    both(QPalette::Midlight, c.surfaceContainerHigh);
    both(QPalette::Mid, c.outlineVariant);
    both(QPalette::Dark, c.outline);
    both(QPalette::Shadow, cardShadow);
    // Disabled content at the usual 38 % of its colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, withAlpha(c.onSurface, 0.38));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 0.12));
    return p;
}

} // namespace lumaroq
