#include "runner/program_host.h"

#include "runner/host_window.h"
#include "runner/single_instance.h"

#include <QApplication>

void nameProgram()
{
    // The previews' web engine shares graphics contexts with its views. Set before the application object, the
    // attribute has it make the shared context, and so load the graphics driver, at start; set now, the context
    // is made with the first preview (PreviewEnvironment), and the engine, whose library comes with the
    // preview's engine library at the first preview, still finds the attribute it asks for.
    // Qt warns of any late setting of the attribute; this one is late on purpose.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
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
