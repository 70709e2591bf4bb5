#pragma once

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

namespace lumaroq {

// Where the application servers' package runner lives and keeps its data, computed afresh each
// time a server session is made.
struct BridgePaths {
    QString uvPath;                 // the package runner, delivered beside the program
    QString dataDir;                // the runner's cache and managed Python live below it
    std::optional<QString> appData; // the roaming application data folder, when there is one
    QChar separator = QLatin1Char('/'); // how this platform joins path parts

    // `dataDir` (or any folder) followed by one more part.
    QString join(const QString &folder, const QString &name) const { return folder + separator + name; }

    // An environment variable's value, or none when it is not set.
    using Lookup = std::function<std::optional<QString>(const QString &name)>;

    // The paths of the running program on this platform.
    static BridgePaths current();

    // Windows: "<exe folder>\uv.exe"; "<local app data>\Lumaroq\uv", the local app data being
    // LOCALAPPDATA, else USERPROFILE\AppData\Local, else <exe folder>\AppData\Local; APPDATA.
    static BridgePaths forWindows(const QString &executableFolder, const Lookup &environment);
    // Linux: "<exe folder>/uv"; "<data home>/Lumaroq/uv", the data home being XDG_DATA_HOME, else
    // HOME/.local/share, else <exe folder>/.local/share; the configuration home (XDG_CONFIG_HOME,
    // else HOME/.config) in the place of the roaming folder.
    static BridgePaths forLinux(const QString &executableFolder, const Lookup &environment);
};

} // namespace lumaroq
