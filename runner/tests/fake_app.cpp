// Stands in for the application library in the runner's tests: shows an empty root and writes what
// the runner hands it, one line each, to the file named by LUMAROQ_FAKE_APP_LOG.
#include "vexarin_ai/app/app_entry.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

void note(const QString &line)
{
    QFile log(qEnvironmentVariable("LUMAROQ_FAKE_APP_LOG"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

class StateNotes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            const auto *window = static_cast<QWidget *>(watched);
            note(window->isMinimized() ? QStringLiteral("state minimized") : QStringLiteral("state normal"));
        }
        return false;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool lumaroq_app_main(LumaroqAppHost *host)
{
    note(QStringLiteral("start ") + host->arguments.join(QLatin1Char(' ')));
    auto *root = new QWidget;
    root->setWindowTitle(QStringLiteral("Lumaroq"));
    QWidget *window = host->window;
    window->installEventFilter(new StateNotes(window));
    host->showRoot(root);
    host->receiveLinks([](const QString &link) { note(QStringLiteral("link ") + link); });
    if (qEnvironmentVariableIsSet("LUMAROQ_FAKE_APP_MINIMIZE"))
        QTimer::singleShot(0, window, [window] { window->showMinimized(); });
    note(QStringLiteral("ready"));
    return true;
}
