#include "platform/late_library/late_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>

namespace lumaroq {

namespace {

Q_LOGGING_CATEGORY(lcLateLibrary, "lumaroq.libraries")

} // namespace

QString libraryBesideTheProgram(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + name);
}

QObject *loadPluginLibrary(const QString &path)
{
    // The instance lives until the process ends.
    QPluginLoader loader(path);
    QObject *instance = loader.instance();
    if (!instance)
        qCInfo(lcLateLibrary).noquote() << "The library" << path << "could not be loaded; what it serves is unavailable:"
                                        << loader.errorString();
    return instance;
}

void logRefusedLibrary(const QString &path, const char *iid)
{
    qCWarning(lcLateLibrary).noquote() << "The library" << path << "is not the one expected, which offers" << iid;
}

} // namespace lumaroq
