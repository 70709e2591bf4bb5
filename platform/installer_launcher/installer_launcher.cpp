#include "platform/installer_launcher/installer_launcher.h"

#include <QProcess>

namespace lumaroq {

namespace {

class DetachedInstallerLauncher : public InstallerLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached();
    }
};

} // namespace

std::unique_ptr<InstallerLauncher> createInstallerLauncher()
{
    return std::make_unique<DetachedInstallerLauncher>();
}

} // namespace lumaroq
