#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lumaroq {

// Starts a downloaded installer apart from the program, so that it outlives the program it
// replaces.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the program with exactly these arguments, without a shell; true once it has started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// The platform's launcher.
std::unique_ptr<InstallerLauncher> createInstallerLauncher();

} // namespace lumaroq
