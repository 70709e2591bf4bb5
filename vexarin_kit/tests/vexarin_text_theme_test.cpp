#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

TEST(VexarinTextThemeTest, LaysTheHouseScaleOverEveryRole)
{
    ASSERT_TRUE(VexarinFonts::registerAll());
    using T = VexarinTextTheme;
    VexarinTextTheme base;
    for (auto &style : base.styles) {
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
        style.font.setItalic(true);
        style.color = QColor(Qt::red);
    }
    const VexarinTextTheme theme = vexarinTextTheme(base);

    struct Case {
        T::Role role;
        bool display;
        int size;
        qreal height;
        int weight;
        qreal spacing;
    };
    const Case cases[] = {
        {T::DisplayLarge, true, 40, 1.1, 800, 0.25},   {T::DisplayMedium, true, 40, 1.1, 800, 0.25},
        {T::DisplaySmall, true, 40, 1.1, 800, 0.25},   {T::HeadlineLarge, true, 32, 1.2, 700, 0.25},
        {T::HeadlineMedium, true, 24, 1.25, 700, 0.25}, {T::HeadlineSmall, false, 20, 1.3, 600, 0.25},
        {T::TitleLarge, false, 20, 1.3, 600, 0.25},    {T::TitleMedium, false, 16, 1.6, 600, 0.25},
        {T::TitleSmall, false, 14, 1.5, 600, 0.25},    {T::BodyLarge, false, 16, 1.6, 400, 0.25},
        {T::BodyMedium, false, 14, 1.5, 400, 0.25},    {T::BodySmall, false, 12, 1.4, 400, 0.25},
        {T::LabelLarge, false, 14, 1.5, 500, 0.25},    {T::LabelMedium, false, 12, 1.4, 500, 0.6},
        {T::LabelSmall, false, 12, 1.4, 500, 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.role));
        const VexarinTextStyle &s = theme[c.role];
        EXPECT_EQ(s.font.family(), c.display ? VexarinFonts::display() : VexarinFonts::text());
        EXPECT_EQ(s.font.pixelSize(), c.size);
        EXPECT_DOUBLE_EQ(s.height, c.height);
        EXPECT_DOUBLE_EQ(s.lineHeight(), c.size * c.height);
        EXPECT_EQ(s.font.weight(), c.weight);
        EXPECT_NEAR(s.font.letterSpacing(), c.spacing, 1.0 / 64); // QFont keeps 1/64 px steps
        // Everything the scale does not set stays as it was.
        EXPECT_TRUE(s.font.italic());
        EXPECT_EQ(s.color, QColor(Qt::red));
    }
}

TEST(VexarinTextThemeTest, TheHouseFontsAreShippedAndResolve)
{
    ASSERT_TRUE(VexarinFonts::registerAll());
    EXPECT_TRUE(VexarinFonts::registerAll()); // a second call is harmless
    for (const QString &family : {VexarinFonts::display(), VexarinFonts::text(), VexarinFonts::mono()}) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_TRUE(QFontDatabase::families().contains(family));
    }
    EXPECT_TRUE(VexarinFonts::display().startsWith(QLatin1String("Outfit")));
    EXPECT_EQ(VexarinFonts::text(), QStringLiteral("Inter"));
    // The weights the scale uses exist as faces of their own, not as synthesised bold.
    const VexarinTextTheme theme = vexarinTextTheme({});
    for (auto role : {VexarinTextTheme::DisplayLarge, VexarinTextTheme::HeadlineLarge, VexarinTextTheme::TitleLarge,
                      VexarinTextTheme::BodyMedium, VexarinTextTheme::LabelLarge}) {
        const QFontInfo info(theme[role].font);
        EXPECT_EQ(info.family(), theme[role].font.family());
        EXPECT_EQ(info.weight(), theme[role].font.weight());
    }
}

TEST(VexarinTextThemeTest, EachHouseFaceDrawsTheLettersOfEveryLatinLanguage)
{
    // QFontInfo names the family even when the face chosen lacks the letters and every one of them
    // is drawn by the system's fallback font: ask the face itself.
    ASSERT_TRUE(VexarinFonts::registerAll());
    const VexarinTextTheme theme = vexarinTextTheme({});
    const QString letters = QStringLiteral("Sign in Az 09 äöüß éèç ñ õ ąęłńśźż ğşıİ");
    QList<QFont> faces;
    for (auto role : {VexarinTextTheme::DisplayLarge, VexarinTextTheme::HeadlineLarge, VexarinTextTheme::TitleLarge,
                      VexarinTextTheme::BodyMedium, VexarinTextTheme::LabelLarge, VexarinTextTheme::BodySmall})
        faces.append(theme[role].font);
    QFont mono(VexarinFonts::mono());
    mono.setPixelSize(14);
    faces.append(mono);
    mono.setWeight(QFont::Bold);
    faces.append(mono);
    for (const QFont &font : faces) {
        const QRawFont face = QRawFont::fromFont(font);
        SCOPED_TRACE((font.family() + u' ' + QString::number(font.weight())).toStdString());
        EXPECT_EQ(face.familyName(), font.family());
        for (const QChar c : letters) {
            if (!c.isSpace()) {
                EXPECT_TRUE(face.supportsCharacter(c)) << QString(c).toStdString();
            }
        }
    }
}
