// The executable: makes the application and its window, loads the application library from the
// folder "data" beside it and runs it.
#include "runner/first_frame_probe.h"
#include "runner/host_window.h"
#include "vexarin_ai/app/app_entry.h"
#include "vexarin_ai/features/side_panel/preview_scheme.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

int main(int argc, char **argv)
{
    lumaroq::registerPreviewScheme();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumaroq"));
    QApplication::setApplicationVersion(QStringLiteral(LUMAROQ_VERSION));

    QStringList arguments = application.arguments().mid(1);
    FirstFrameProbe *probe = nullptr;
    const qsizetype probeAt = arguments.indexOf(QStringLiteral("--report-first-frame"));
    if (probeAt >= 0 && probeAt + 1 < arguments.size()) {
        probe = new FirstFrameProbe(arguments.at(probeAt + 1), &application);
        application.installEventFilter(probe);
        arguments.remove(probeAt, 2);
    }

    const QString path = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
    QLibrary library(path);
    const auto entry = reinterpret_cast<LumaroqAppEntry>(library.resolve(lumaroqAppEntryName));
    if (!entry) {
        std::fprintf(stderr, "vexarin_ai: cannot load the application library %s: %s\n", qPrintable(path),
                     qPrintable(library.errorString()));
        return 1;
    }

    HostWindow window;
    LumaroqAppHost host {
        .arguments = arguments,
        .showRoot = [&window](QWidget *root) { window.setRoot(root); },
        .window = &window,
        .windowChannels = &window.channels(),
    };
    if (!entry(&host)) {
        std::fprintf(stderr, "vexarin_ai: the application library %s did not start\n", qPrintable(path));
        return 1;
    }
    return application.exec();
}
