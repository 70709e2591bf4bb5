#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace lumaroq;

namespace {

struct Library {
    const char *name;
    QStringList accessorKeys;
    std::function<QString(const QString &)> pathOf;
};

const Library libraries[] = {
    {"account texts", VexarinAuthLocalizations::keys(), &VexarinAuthLocalizations::tablePath},
    {"application texts", AppStrings::keys(), &AppStrings::tablePath},
};

std::string quoted(const QString &text)
{
    return '"' + text.toStdString() + '"';
}

} // namespace

TEST(TextTablesTest, EnglishHoldsExactlyTheAccessorKeys)
{
    for (const auto &library : libraries) {
        SCOPED_TRACE(library.name);
        const auto english = VexarinTextTable::load(library.pathOf(QStringLiteral("en")));
        ASSERT_TRUE(english) << "no English table at " << library.pathOf(QStringLiteral("en")).toStdString();
        EXPECT_EQ(english->keys(), library.accessorKeys) << "the English table's keys or their order differ from the accessors'";
        for (const QString &key : english->keys())
            EXPECT_FALSE(english->value(key)->trimmed().isEmpty()) << "en: " << quoted(key) << " is empty";
    }
    EXPECT_EQ(VexarinAuthLocalizations::keys().size(), 117);
    EXPECT_EQ(AppStrings::keys().size(), 363);
}

// Fails until every translation is complete; each message names the language, key and placeholder.
TEST(TextTablesTest, EveryLanguageTranslatesEveryKeyWithTheSamePlaceholders)
{
    for (const auto &library : libraries) {
        const auto english = VexarinTextTable::load(library.pathOf(QStringLiteral("en")));
        ASSERT_TRUE(english) << library.name;
        const QSet<QString> englishKeys(english->keys().cbegin(), english->keys().cend());
        for (const QString &code : AppStrings::languageCodes()) {
            SCOPED_TRACE(std::string(library.name) + ", " + code.toStdString());
            const QString path = library.pathOf(code);
            const auto table = VexarinTextTable::load(path);
            if (!table) {
                ADD_FAILURE() << code.toStdString() << ": no table at " << path.toStdString()
                              << (QFile::exists(path) ? " (not an object of texts)" : "");
                continue;
            }
            for (const QString &key : english->keys()) {
                const std::optional<QString> text = table->value(key);
                if (!text) {
                    ADD_FAILURE() << code.toStdString() << ": " << quoted(key) << " is missing";
                    continue;
                }
                if (text->trimmed().isEmpty())
                    ADD_FAILURE() << code.toStdString() << ": " << quoted(key) << " is empty";
                const QStringList expected = VexarinTextTable::placeholders(*english->value(key));
                const QStringList found = VexarinTextTable::placeholders(*text);
                for (const QString &name : expected) {
                    if (!found.contains(name))
                        ADD_FAILURE() << code.toStdString() << ": " << quoted(key) << " lacks the placeholder {"
                                      << name.toStdString() << "}";
                }
                for (const QString &name : found) {
                    if (!expected.contains(name))
                        ADD_FAILURE() << code.toStdString() << ": " << quoted(key) << " has the placeholder {"
                                      << name.toStdString() << "} that English does not";
                }
            }
            for (const QString &key : table->keys()) {
                if (!englishKeys.contains(key))
                    ADD_FAILURE() << code.toStdString() << ": " << quoted(key) << " is not a key of the English table";
            }
            QStringList shared;
            for (const QString &key : table->keys()) {
                if (englishKeys.contains(key))
                    shared << key;
            }
            QStringList englishOrder;
            for (const QString &key : english->keys()) {
                if (table->contains(key))
                    englishOrder << key;
            }
            EXPECT_EQ(shared, englishOrder) << code.toStdString() << ": keys are not in the English order";
        }
    }
}

TEST(TextTablesTest, ProductNamesStayUntranslated)
{
    // The product word of the account service and the program's name are the same in every language.
    for (const QString &code : AppStrings::languageCodes()) {
        SCOPED_TRACE(code.toStdString());
        if (const auto table = VexarinTextTable::load(VexarinAuthLocalizations::tablePath(code))) {
            EXPECT_EQ(table->value(QStringLiteral("accounts")), QStringLiteral("Vexarin Accounts")) << code.toStdString();
        }
        if (const auto table = VexarinTextTable::load(AppStrings::tablePath(code))) {
            EXPECT_EQ(table->value(QStringLiteral("appTitle")), QStringLiteral("Lumaroq")) << code.toStdString();
        }
    }
}

TEST(TextTablesTest, TablesAreParsedOncePerProcess)
{
    const QString path = AppStrings::tablePath(QStringLiteral("en"));
    EXPECT_EQ(VexarinTextTable::load(path).get(), VexarinTextTable::load(path).get());
}
