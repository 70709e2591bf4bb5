#include "runner/first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

FirstFrameProbe::FirstFrameProbe(QString objectName, QObject *parent) : QObject(parent), m_name(std::move(objectName))
{
}

qint64 FirstFrameProbe::residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (m_seen || event->type() != QEvent::Paint || watched->objectName() != m_name)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isVisible())
        return false;
    m_seen = true;
    // Reported once the paint in progress has reached the screen.
    QTimer::singleShot(0, this, [] {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const qint64 ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        std::printf("first-frame-ns %lld rss-kb %lld\n", static_cast<long long>(ns),
                    static_cast<long long>(residentKb()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}
