#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

#include <chrono>

namespace lumaroq::test {

// Runs the event loop until the work already handed to it has run dry, however long each round of it takes: the
// layout requests, queued calls and deferred deletions that one round posts run in the next, and it ends after two
// rounds in a row that delivered none of them. Timers, paints and input are not counted, so that a spinner or an
// animation that runs on does not keep it going; nor does it wait for anything that has yet to arrive (a reply, a
// timer still running) or send deferred deletions itself. Gives false when the work did not run dry within the limit.
inline bool settleEvents(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    struct Work : QObject {
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MetaCall:
            case QEvent::LayoutRequest:
            case QEvent::PolishRequest:
            case QEvent::DeferredDelete:
                ++delivered;
                break;
            default:
                break;
            }
            return false;
        }
    } work;
    QCoreApplication::instance()->installEventFilter(&work);
    const QDeadlineTimer deadline(limit);
    int idleRounds = 0;
    while (idleRounds < 2 && !deadline.hasExpired()) {
        work.delivered = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        idleRounds = work.delivered == 0 ? idleRounds + 1 : 0;
    }
    QCoreApplication::instance()->removeEventFilter(&work);
    return idleRounds >= 2;
}

} // namespace lumaroq::test
