#include "vexarin_ai/l10n/ui_language.h"

#include "vexarin_ai/l10n/app_strings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcUiLanguage, "lumaroq.l10n")

namespace lumaroq {

namespace {

const char *const translatorName = "lumaroq-qt-translations";

} // namespace

QLocale UiLanguage::choose(const QStringList &preferred)
{
    for (const QString &name : preferred) {
        const QLocale::Language language = QLocale(name).language();
        for (const QLocale &supported : AppStrings::supportedLocales()) {
            if (supported.language() == language)
                return supported;
        }
    }
    return QLocale(QLocale::English);
}

bool UiLanguage::apply(const QLocale &language, QCoreApplication &app)
{
    QLocale::setDefault(language);
    if (auto *gui = qobject_cast<QGuiApplication *>(&app))
        gui->setLayoutDirection(language.textDirection());

    // Only one set of Qt's own translations may be in force.
    for (auto *old : app.findChildren<QTranslator *>(QString::fromLatin1(translatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    auto *translator = new QTranslator(&app);
    translator->setObjectName(QString::fromLatin1(translatorName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString code = QLocale::languageToCode(language.language(), QLocale::ISO639Part1);
    if (!translator->load(QStringLiteral("qtbase_") + code, folder)) {
        qCWarning(lcUiLanguage) << "no Qt translations for" << code << "in" << folder;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace lumaroq
