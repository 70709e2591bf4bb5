#include "vexarin_ai/ui/theme/tonal_scheme.h"

#include "vexarin_ai/ui/theme/tonal_palette.h"

#include <algorithm>

namespace lumaroq {

TonalScheme TonalScheme::fromSeed(const QColor &seed, bool dark)
{
    const TonalPalette::Lch s = TonalPalette::lchOf(seed);
    // A seed that is nearly grey still gives a scheme with some colour in its accents.
    const TonalPalette primary(s.h, std::max<qreal>(s.c, 48.0));
    const TonalPalette secondary(s.h, 16.0);
    const TonalPalette tertiary(s.h + 60.0, 24.0);
    const TonalPalette neutral(s.h, 4.0);
    const TonalPalette neutralVariant(s.h, 8.0);
    const TonalPalette error(30.0, 84.0); // a red that reads as "wrong" on either brightness

    // Light and dark tones of each role.
    const auto pick = [dark](qreal light, qreal darkTone) { return dark ? darkTone : light; };
    TonalScheme t;
    t.dark = dark;
    t.primary = primary.tone(pick(40, 80));
    t.onPrimary = primary.tone(pick(100, 20));
    t.primaryContainer = primary.tone(pick(90, 30));
    t.onPrimaryContainer = primary.tone(pick(10, 90));
    t.secondary = secondary.tone(pick(40, 80));
    t.onSecondary = secondary.tone(pick(100, 20));
    t.secondaryContainer = secondary.tone(pick(90, 30));
    t.onSecondaryContainer = secondary.tone(pick(10, 90));
    t.tertiary = tertiary.tone(pick(40, 80));
    t.onTertiary = tertiary.tone(pick(100, 20));
    t.tertiaryContainer = tertiary.tone(pick(90, 30));
    t.onTertiaryContainer = tertiary.tone(pick(10, 90));
    t.error = error.tone(pick(40, 80));
    t.onError = error.tone(pick(100, 20));
    t.errorContainer = error.tone(pick(90, 30));
    t.onErrorContainer = error.tone(pick(10, 90));
    t.surface = neutral.tone(pick(98, 6));
    t.onSurface = neutral.tone(pick(10, 90));
    t.surfaceVariant = neutralVariant.tone(pick(90, 30));
    t.onSurfaceVariant = neutralVariant.tone(pick(30, 80));
    t.surfaceDim = neutral.tone(pick(87, 6));
    t.surfaceBright = neutral.tone(pick(98, 24));
    t.surfaceContainerLowest = neutral.tone(pick(100, 4));
    t.surfaceContainerLow = neutral.tone(pick(96, 10));
    t.surfaceContainer = neutral.tone(pick(94, 12));
    t.surfaceContainerHigh = neutral.tone(pick(92, 17));
    t.surfaceContainerHighest = neutral.tone(pick(90, 22));
    t.outline = neutralVariant.tone(pick(50, 60));
    t.outlineVariant = neutralVariant.tone(pick(80, 30));
    t.shadow = neutral.tone(0);
    t.scrim = neutral.tone(0);
    t.inverseSurface = neutral.tone(pick(20, 90));
    t.onInverseSurface = neutral.tone(pick(95, 20));
    t.inversePrimary = primary.tone(pick(80, 40));
    return t;
}

} // namespace lumaroq
