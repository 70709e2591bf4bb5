#include "vexarin_ai/bridge/mcp/bridge_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace lumaroq {

namespace {

// A variable that is set but empty would put the runner's data at the root of a drive; it counts
// as not set.
std::optional<QString> nonEmpty(const BridgePaths::Lookup &environment, const QString &name)
{
    auto value = environment(name);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> processVariable(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

} // namespace

BridgePaths BridgePaths::current()
{
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
#ifdef Q_OS_WIN
    return forWindows(folder, processVariable);
#else
    return forLinux(folder, processVariable);
#endif
}

BridgePaths BridgePaths::forWindows(const QString &executableFolder, const Lookup &environment)
{
    BridgePaths paths;
    paths.separator = QLatin1Char('\\');
    paths.uvPath = paths.join(executableFolder, QStringLiteral("uv.exe"));
    QString localAppData;
    if (const auto local = nonEmpty(environment, QStringLiteral("LOCALAPPDATA")))
        localAppData = *local;
    else if (const auto profile = nonEmpty(environment, QStringLiteral("USERPROFILE")))
        localAppData = *profile + QStringLiteral("\\AppData\\Local");
    else
        localAppData = executableFolder + QStringLiteral("\\AppData\\Local");
    paths.dataDir = localAppData + QStringLiteral("\\Lumaroq\\uv");
    paths.appData = environment(QStringLiteral("APPDATA"));
    return paths;
}

BridgePaths BridgePaths::forLinux(const QString &executableFolder, const Lookup &environment)
{
    BridgePaths paths;
    paths.separator = QLatin1Char('/');
    paths.uvPath = paths.join(executableFolder, QStringLiteral("uv"));
    const auto home = nonEmpty(environment, QStringLiteral("HOME"));
    QString dataHome;
    if (const auto xdg = nonEmpty(environment, QStringLiteral("XDG_DATA_HOME")))
        dataHome = *xdg;
    else if (home)
        dataHome = *home + QStringLiteral("/.local/share");
    else
        dataHome = executableFolder + QStringLiteral("/.local/share");
    paths.dataDir = dataHome + QStringLiteral("/Lumaroq/uv");
    if (const auto xdg = nonEmpty(environment, QStringLiteral("XDG_CONFIG_HOME")))
        paths.appData = *xdg;
    else if (home)
        paths.appData = *home + QStringLiteral("/.config");
    return paths;
}

} // namespace lumaroq
