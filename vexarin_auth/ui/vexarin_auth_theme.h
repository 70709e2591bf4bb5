#pragma once

#include "vexarin_kit/visuals/vexarin_cut_border.h"
#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include <QColor>
#include <QPalette>
#include <QSize>

#include <optional>

class QWidget;

// One kind of button as a theme describes it. A member left empty means the theme does not set it,
// so that the account theme can put its own default there.
struct VexarinButtonStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<QSize> minimumSize;
    std::optional<VexarinCutBorder> shape; // with its stroke for outlined buttons
};

// The colour roles the account pages paint with.
struct VexarinAuthColors {
    QColor primary, onPrimary;
    QColor secondaryContainer, onSecondaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor muted; // secondary text on the surface
    QColor outline;
    QColor shadow;
    // The highest surface container, when the host's theme has one (chips on the surface).
    std::optional<QColor> surfaceContainerHighest;
};

// The look of the account pages. A host describes its own theme in this type (fromPalette reads
// the colours a plain palette has); themeFrom() turns that into the account theme, in which every
// button style the host leaves open takes the account library's default. Widgets have no ambient
// theme, so the account theme travels in the VexarinAuthScope and of() finds it from any widget.
struct VexarinAuthTheme {
    bool isDark = false;
    VexarinAuthColors colors;
    VexarinTextTheme text;
    VexarinButtonStyle filledButton;
    VexarinButtonStyle outlinedButton;
    VexarinButtonStyle textButton;

    // A host theme with the palette's colours (primary from Highlight, surface from Base, muted from
    // PlaceholderText; the error roles, which a palette lacks, from the standard red for its
    // brightness) and no button style set.
    static VexarinAuthTheme fromPalette(const QPalette &palette);
    // The account theme derived from the host's: see the button defaults in the source.
    static VexarinAuthTheme themeFrom(const VexarinAuthTheme &host);
    // Whether a colour counts as dark, by its relative luminance.
    static bool isDarkColor(const QColor &color);
    // The theme of the nearest VexarinAuthScope above w (w included); without one, the account
    // theme derived from w's palette.
    static VexarinAuthTheme of(const QWidget *w);
};
