// The floor of the start-up benchmark: a Qt window with one label, started and reported the way the
// program is (--report-first-frame NAME), so that the program's first frame and memory are read beside
// what any Qt Widgets program of this machine costs.
#include "runner/first_frame_probe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype probeAt = arguments.indexOf(QStringLiteral("--report-first-frame"));
    if (probeAt >= 0 && probeAt + 1 < arguments.size())
        application.installEventFilter(new FirstFrameProbe(arguments.at(probeAt + 1), &application));
    QLabel label(QStringLiteral("Lumaroq"));
    label.setObjectName(QStringLiteral("floor-label"));
    label.resize(1280, 720); // the size the program's window opens at
    label.show();
    return application.exec();
}
