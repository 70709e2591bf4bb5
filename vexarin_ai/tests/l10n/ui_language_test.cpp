#include "vexarin_ai/l10n/ui_language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// Leaves the application as the other tests expect it.
struct RestoreEnglish {
    ~RestoreEnglish() { UiLanguage::apply(QLocale(QLocale::English), *QCoreApplication::instance()); }
};

} // namespace

TEST(UiLanguageTest, FirstPreferredLocaleWithASupportedLanguage)
{
    struct Case { const char *why; QStringList preferred; QLocale::Language language; };
    const Case cases[] = {
        {"Italian then German", {"it-IT", "de-DE"}, QLocale::German},
        {"only Italian", {"it-IT"}, QLocale::English},
        {"nothing preferred", {}, QLocale::English},
        {"country and script are ignored", {"sr-Latn-RS", "ar-EG"}, QLocale::Arabic},
        {"underscore form", {"fi_FI"}, QLocale::Finnish},
        {"order wins over English", {"et", "en-US"}, QLocale::Estonian},
        {"garbage is skipped", {"!!", "pl"}, QLocale::Polish},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QLocale chosen = UiLanguage::choose(c.preferred);
        EXPECT_EQ(chosen.language(), c.language);
    }
    // The supported locale itself, without the platform's country.
    EXPECT_EQ(UiLanguage::choose({"de-AT"}), QLocale(QLocale::German));
}

TEST(UiLanguageTest, ArabicIsRightToLeftAndQtTextsFollow)
{
    RestoreEnglish restore;
    auto &app = *QCoreApplication::instance();

    ASSERT_TRUE(UiLanguage::apply(QLocale(QLocale::German), app));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QLocale().language(), QLocale::German);

    ASSERT_TRUE(UiLanguage::apply(QLocale(QLocale::Arabic), app));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(app.findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    UiLanguage::apply(QLocale(QLocale::English), app);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
