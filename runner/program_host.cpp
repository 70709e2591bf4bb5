#include "runner/program_host.h"

#include "runner/host_window.h"
#include "runner/single_instance.h"
#include "vexarin_ai/features/side_panel/preview_scheme.h"

#include <QApplication>

void prepareProgram()
{
    lumaroq::registerPreviewScheme();
}

void nameProgram()
{
    QApplication::setApplicationName(QStringLiteral("Lumaroq"));
    QApplication::setApplicationVersion(QStringLiteral(LUMAROQ_VERSION));
}

LumaroqAppHost programHost(HostWindow &window, QStringList arguments, lumaroq::SingleInstance *instance)
{
    LumaroqAppHost host {
        .arguments = std::move(arguments),
        .showRoot = [&window](QWidget *root) { window.setRoot(root); },
        .window = &window,
        .windowChannels = &window.channels(),
        .receiveLinks = {},
    };
    if (instance)
        host.receiveLinks = [instance](std::function<void(const QString &)> receiver) {
            instance->setLinkReceiver(std::move(receiver));
        };
    return host;
}
