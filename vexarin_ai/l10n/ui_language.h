#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace lumaroq {

// The language of the UI: the program's texts, the account texts and Qt's own component texts.
class UiLanguage {
public:
    // The first of the platform's preferred locales (as QLocale::uiLanguages() lists them) whose
    // language is one of the supported ones, matched by language alone; else English. The result
    // is the supported locale itself, without country or script.
    static QLocale choose(const QStringList &preferred);

    // Applies the language to the running application: the default locale, right to left for
    // Arabic, and Qt's translations of its own components (qtbase_<code>) when installed. Applying
    // again replaces the translator installed before. Returns whether Qt's translations loaded;
    // without them Qt's components keep their English texts.
    static bool apply(const QLocale &language, QCoreApplication &app);
};

} // namespace lumaroq
