#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

namespace lumaroq {

// The application's request to end (Quit, or closing the window while close-to-tray is off). Parts
// of the program that must finish work first register a handler; the exit goes ahead only when
// every handler agrees. Installing an update asks too, so that no child process outlives the program,
// but ends the process after a bounded wait whatever the answer.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    // Answers whether the exit may go ahead, once its work is done.
    using ExitRequestHandler = std::function<QCoro::Task<bool>()>;

    explicit AppLifecycle(QObject *parent = nullptr);

    // Handlers run one after another in registration order; the id removes one again.
    quint64 addExitRequestHandler(ExitRequestHandler handler);
    void removeExitRequestHandler(quint64 id);
    int handlerCount() const { return int(m_handlers.size()); }

    // True when every handler agreed; a handler that fails counts as agreeing, so that a broken
    // part never keeps the program from ending.
    QCoro::Task<bool> requestExit();

private:
    std::map<quint64, ExitRequestHandler> m_handlers;
    quint64 m_nextId = 1;
};

} // namespace lumaroq
