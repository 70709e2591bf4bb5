#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include "vexarin_auth/ui/vexarin_auth_scope.h"

#include <QWidget>

#include <cmath>

namespace {

constexpr QSize buttonMinimum(64, 48);
constexpr qreal buttonCut = 8;

} // namespace

bool VexarinAuthTheme::isDarkColor(const QColor &color)
{
    // The estimate of a colour's brightness that decides between white and black content: the
    // relative luminance (sRGB, linearised) against the threshold that keeps both contrasts usable.
    const auto linear = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    const qreal luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

VexarinAuthTheme VexarinAuthTheme::fromPalette(const QPalette &palette)
{
    VexarinAuthTheme theme;
    const QColor window = palette.color(QPalette::Window);
    theme.isDark = isDarkColor(window);
    VexarinAuthColors &c = theme.colors;
    c.primary = palette.color(QPalette::Highlight);
    c.onPrimary = palette.color(QPalette::HighlightedText);
    c.surface = palette.color(QPalette::Base);
    c.onSurface = palette.color(QPalette::Text);
    c.muted = palette.color(QPalette::PlaceholderText);
    c.outline = palette.color(QPalette::Dark);
    c.shadow = palette.color(QPalette::Shadow);
    c.secondaryContainer = palette.color(QPalette::AlternateBase);
    c.onSecondaryContainer = palette.color(QPalette::Text);
    if (theme.isDark) {
        c.error = QColor(0xFF, 0xB4, 0xAB);
        c.onError = QColor(0x69, 0x00, 0x05);
        c.errorContainer = QColor(0x93, 0x00, 0x0A);
        c.onErrorContainer = QColor(0xFF, 0xDA, 0xD6);
    } else {
        c.error = QColor(0xBA, 0x1A, 0x1A);
        c.onError = QColor(Qt::white);
        c.errorContainer = QColor(0xFF, 0xDA, 0xD6);
        c.onErrorContainer = QColor(0x41, 0x00, 0x02);
    }
    theme.text = vexarinTextTheme({});
    return theme;
}

VexarinAuthTheme VexarinAuthTheme::themeFrom(const VexarinAuthTheme &host)
{
    VexarinAuthTheme theme = host;
    VexarinButtonStyle &filled = theme.filledButton;
    if (!filled.background)
        filled.background = host.colors.primary;
    if (!filled.foreground)
        filled.foreground = isDarkColor(*filled.background) ? QColor(Qt::white) : QColor(Qt::black);
    if (!filled.minimumSize)
        filled.minimumSize = buttonMinimum;
    if (!filled.shape)
        filled.shape = VexarinCutBorder{.cut = buttonCut};

    VexarinButtonStyle &outlined = theme.outlinedButton;
    if (!outlined.foreground)
        outlined.foreground = host.colors.primary;
    if (!outlined.minimumSize)
        outlined.minimumSize = buttonMinimum;
    if (!outlined.shape)
        outlined.shape = VexarinCutBorder{.cut = buttonCut, .side = {.color = host.colors.outline, .width = 1}};

    VexarinButtonStyle &text = theme.textButton;
    if (!text.foreground)
        text.foreground = host.colors.primary;
    if (!text.shape)
        text.shape = VexarinCutBorder{.cut = buttonCut};
    return theme;
}

VexarinAuthTheme VexarinAuthTheme::of(const QWidget *w)
{
    if (const VexarinAuthScope *scope = VexarinAuthScope::maybeOf(w))
        return scope->theme();
    return themeFrom(fromPalette(w ? w->palette() : QPalette()));
}
