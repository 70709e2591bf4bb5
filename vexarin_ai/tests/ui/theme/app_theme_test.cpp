#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_ai/ui/theme/tonal_palette.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

qreal luminance(const QColor &c)
{
    const auto lin = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

TEST(TonalSchemeTest, TonesHoldTheirLightnessAndHue)
{
    const TonalPalette palette = TonalPalette::of(QColor(0xFF3087CE));
    for (int tone : {10, 20, 40, 60, 80, 90, 95}) {
        SCOPED_TRACE(tone);
        const TonalPalette::Lch lch = TonalPalette::lchOf(palette.tone(tone));
        EXPECT_NEAR(lch.l, tone, 0.6);
        if (lch.c > 5) {
            EXPECT_NEAR(lch.h, palette.hue(), 3.0);
        }
    }
    EXPECT_EQ(palette.tone(0), QColor(0, 0, 0));
    EXPECT_EQ(palette.tone(100), QColor(255, 255, 255));
}

TEST(TonalSchemeTest, GeneratedRolesAreReadableOnBothBrightnesses)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const TonalScheme s = TonalScheme::fromSeed(QColor(0xFF3087CE), dark);
        // Content on its container stays legible.
        EXPECT_GE(contrast(s.onPrimary, s.primary), 4.5);
        EXPECT_GE(contrast(s.onSecondary, s.secondary), 4.5);
        EXPECT_GE(contrast(s.onError, s.error), 4.5);
        EXPECT_GE(contrast(s.onErrorContainer, s.errorContainer), 4.5);
        EXPECT_GE(contrast(s.onSurface, s.surface), 7.0);
        EXPECT_GE(contrast(s.outline, s.surface), 3.0);
        // The error colour is a red whatever the seed; secondary keeps the seed's hue.
        const TonalPalette::Lch error = TonalPalette::lchOf(s.error);
        EXPECT_TRUE(error.h < 50 || error.h > 340) << error.h;
        EXPECT_NEAR(TonalPalette::lchOf(s.secondary).h, TonalPalette::lchOf(QColor(0xFF3087CE)).h, 4.0);
        // Surfaces go the right way for the brightness.
        EXPECT_EQ(luminance(s.surface) > luminance(s.onSurface), !dark);
    }
}

TEST(AppThemeTest, HouseRolesReplaceTheGeneratedOnes)
{
    struct Case {
        const char *role;
        QColor TonalScheme::*member;
        QRgb light, dark;
    };
    const Case cases[] = {
        {"primary", &TonalScheme::primary, 0xFF2470B4, 0xFF49A6EA},
        {"on primary", &TonalScheme::onPrimary, 0xFFFFFFFF, 0xFF0B0C0E},
        {"primary container", &TonalScheme::primaryContainer, 0xFFEFF6FC, 0xFF1A4064},
        {"on primary container", &TonalScheme::onPrimaryContainer, 0xFF1A4064, 0xFFDBEAFE},
        {"surface", &TonalScheme::surface, 0xFFFFFFFF, 0xFF141519},
        {"on surface", &TonalScheme::onSurface, 0xFF141519, 0xFFF6F7F9},
        {"on surface variant", &TonalScheme::onSurfaceVariant, 0xFF515A6E, 0xFFB1B8C5},
        {"surface container", &TonalScheme::surfaceContainer, 0xFFECEEF2, 0xFF1B1D22},
        {"surface container high", &TonalScheme::surfaceContainerHigh, 0xFFECEEF2, 0xFF1B1D22},
        {"surface container highest", &TonalScheme::surfaceContainerHighest, 0xFFECEEF2, 0xFF1B1D22},
    };
    const AppTheme light = AppTheme::light(), dark = AppTheme::dark();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ((light.colors.*c.member).rgba(), c.light);
        EXPECT_EQ((dark.colors.*c.member).rgba(), c.dark);
    }
    EXPECT_EQ(light.pageBackground.rgba(), 0xFFF6F7F9u);
    EXPECT_EQ(dark.pageBackground.rgba(), 0xFF0B0C0Eu);
    EXPECT_EQ(light.cardShadow.rgba(), 0xFFB1B8C5u);
    EXPECT_EQ(dark.cardShadow.rgba(), 0xFF000000u);
    // Roles the table leaves alone keep the generated values.
    EXPECT_EQ(light.colors.error, TonalScheme::fromSeed(QColor(AppTheme::seed), false).error);
    EXPECT_EQ(dark.colors.tertiary, TonalScheme::fromSeed(QColor(AppTheme::seed), true).tertiary);
    EXPECT_FALSE(light.isDark);
    EXPECT_TRUE(dark.isDark);
}

TEST(AppThemeTest, ShapesAndFieldBorders)
{
    for (bool isDark : {false, true}) {
        SCOPED_TRACE(isDark ? "dark" : "light");
        const AppTheme t = AppTheme::of(isDark);
        for (const VexarinCutBorder *cut8 : {&t.buttonShape, &t.listTileShape, &t.chipShape})
            EXPECT_EQ(cut8->cut, 8);
        for (const VexarinCutBorder *cut14 : {&t.cardShape, &t.fabShape, &t.menuShape, &t.snackBarShape})
            EXPECT_EQ(cut14->cut, 14);
        EXPECT_EQ(t.dialogShape, (VexarinCutBorder{.cut = 22}));
        EXPECT_EQ(t.sheetShape, (VexarinCutBorder{.cut = 22}));

        EXPECT_EQ(t.fieldBorder, (VexarinCutInputBorder{.cut = 8}));
        EXPECT_EQ(t.fieldFocusedBorder, (VexarinCutInputBorder{.cut = 8, .borderSide = {.color = t.colors.primary, .width = 2}}));
        EXPECT_EQ(t.fieldErrorBorder, (VexarinCutInputBorder{.cut = 8, .borderSide = {.color = t.colors.error, .width = 1.5}}));
        EXPECT_EQ(t.fieldFocusedErrorBorder, (VexarinCutInputBorder{.cut = 8, .borderSide = {.color = t.colors.error, .width = 2}}));
        EXPECT_EQ(t.fieldFill, t.colors.surfaceContainer);
        EXPECT_EQ(t.fieldHint, t.colors.onSurfaceVariant);
        EXPECT_EQ(t.outlinedButtonSide.width, 1);
        EXPECT_NEAR(t.outlinedButtonSide.color.alphaF(), 0.5, 0.01);
        EXPECT_EQ(t.outlinedButtonSide.color.rgb(), t.colors.primary.rgb());
        EXPECT_EQ(t.divider.alpha(), 0); // every divider is invisible
        EXPECT_EQ(t.topBarBackground, t.pageBackground);
        EXPECT_EQ(t.cardElevation, 2);
    }
    // Only the dark cards carry the hairline, inside the edge.
    EXPECT_TRUE(AppTheme::light().cardShape.side.none);
    const VexarinBorderSide hairline = AppTheme::dark().cardShape.side;
    EXPECT_FALSE(hairline.none);
    EXPECT_EQ(hairline.color.rgba(), 0x4D93C8EEu);
    EXPECT_EQ(hairline.width, 0.5);
    EXPECT_EQ(hairline.alignment, VexarinBorderSide::inside);
}

TEST(AppThemeTest, TypeAndPalette)
{
    ASSERT_TRUE(VexarinFonts::registerAll());
    const AppTheme t = AppTheme::dark();
    EXPECT_EQ(t.defaultFont.family(), QStringLiteral("Inter"));
    EXPECT_EQ(t.defaultFont.pixelSize(), 14);
    EXPECT_EQ(t.buttonFont.pixelSize(), 14);
    EXPECT_EQ(t.buttonFont.weight(), QFont::DemiBold);
    EXPECT_EQ(t.topBarTitleFont.family(), VexarinFonts::display());
    EXPECT_EQ(t.topBarTitleFont.pixelSize(), 20);
    EXPECT_EQ(t.topBarTitleFont.weight(), QFont::Bold);
    EXPECT_EQ(t.topBarForeground, t.colors.onSurface);
    EXPECT_EQ(t.text[VexarinTextTheme::HeadlineMedium].font.family(), VexarinFonts::display());
    EXPECT_EQ(t.text[VexarinTextTheme::HeadlineSmall].font.family(), QStringLiteral("Inter"));
    // Body and display roles take the on-surface colour.
    EXPECT_EQ(t.text[VexarinTextTheme::BodyLarge].color, t.colors.onSurface);
    EXPECT_EQ(t.text[VexarinTextTheme::DisplaySmall].color, t.colors.onSurface);

    const QPalette p = t.palette();
    EXPECT_EQ(p.color(QPalette::Window), t.pageBackground);
    EXPECT_EQ(p.color(QPalette::WindowText), t.colors.onSurface);
    EXPECT_EQ(p.color(QPalette::Highlight), t.colors.primary);
    EXPECT_EQ(p.color(QPalette::PlaceholderText), t.colors.onSurfaceVariant);
    EXPECT_LT(p.color(QPalette::Disabled, QPalette::Text).alphaF(), 0.5);
}
