#pragma once

#include <QColor>

namespace lumaroq {

// Every colour role of a theme, generated from one seed colour for a brightness: five tonal
// palettes (primary, secondary, tertiary, neutral, neutral variant) plus a red one for errors,
// each role taking a fixed tone of its palette.
struct TonalScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;

    static TonalScheme fromSeed(const QColor &seed, bool dark);
};

} // namespace lumaroq
