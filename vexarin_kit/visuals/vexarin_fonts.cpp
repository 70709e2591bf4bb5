#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThreadPool>

#include <atomic>
#include <mutex>

Q_LOGGING_CATEGORY(lcVexarinFonts, "vexarin.fonts")

namespace {

struct Families {
    QString display = QStringLiteral("Outfit");
    QString text = QStringLiteral("Inter");
    QString mono = QStringLiteral("JetBrains Mono");
};

Families &families()
{
    static Families f;
    return f;
}

// The names are only known once the files are loaded; asking first loads them.
const Families &loadedFamilies()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        VexarinFonts::registerAll();
    return families();
}

} // namespace

bool VexarinFonts::registerAll()
{
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // The resources of a static library are only there once it has initialised them.
        Q_INIT_RESOURCE(vexarin_fonts);
        ok = true;
        int loaded = 0;
        QDirIterator it(QStringLiteral(":/vexarin/fonts"), QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            const int id = QFontDatabase::addApplicationFont(file);
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || names.isEmpty()) {
                qCWarning(lcVexarinFonts) << "cannot load" << file;
                ok = false;
                continue;
            }
            ++loaded;
            // The first name is the family of the whole set; weight files add names of their own.
            const QString name = it.fileName();
            if (name.startsWith(QLatin1String("outfit-")))
                families().display = names.first();
            else if (name.startsWith(QLatin1String("inter-")))
                families().text = names.first();
            else if (name.startsWith(QLatin1String("jetbrains-mono-")))
                families().mono = names.first();
        }
        if (loaded == 0)
            ok = false;
    });
    return ok;
}

namespace {

std::atomic<bool> backgroundStarted {false};

} // namespace

void VexarinFonts::registerInBackground()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || backgroundStarted.exchange(true))
        return;
    // The font database is thread-safe; the once-flag makes a caller on the UI thread wait for this run.
    QThreadPool::globalInstance()->start([] { registerAll(); });
}

void VexarinFonts::waitForBackgroundRegistration()
{
    // The once-flag waits for the run in progress, and does nothing once it has ended.
    if (backgroundStarted.load())
        registerAll();
}

QString VexarinFonts::display()
{
    return loadedFamilies().display;
}

QString VexarinFonts::text()
{
    return loadedFamilies().text;
}

QString VexarinFonts::mono()
{
    return loadedFamilies().mono;
}
