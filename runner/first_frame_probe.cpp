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

QList<FirstFrameProbe::Mapping> FirstFrameProbe::residentMappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QList<Mapping> found;
    Mapping *current = nullptr;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.startsWith("Rss:")) {
            if (current)
                current->residentKb += line.mid(4).trimmed().split(' ').value(0).toLongLong();
            continue;
        }
        // A mapping's first line: address range, permissions, offset, device, inode and maybe a path.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 5 || !words[0].contains('-'))
            continue;
        const qsizetype path = line.indexOf('/');
        const QString file = path < 0 ? QString() : QString::fromLocal8Bit(line.mid(path));
        const QString name = file.contains(QLatin1String(".so")) ? file : QString();
        current = nullptr;
        for (Mapping &known : found)
            if (known.library == name)
                current = &known;
        if (!current) {
            found.append(Mapping {name, 0});
            current = &found.last();
        }
    }
    return found;
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (m_seen || event->type() != QEvent::Paint || (m_name != u'*' && watched->objectName() != m_name))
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
        const qint64 rss = residentKb();
        const QList<Mapping> mappings = residentMappings();
        qint64 libraries = 0;
        for (const Mapping &mapping : mappings)
            libraries += !mapping.library.isEmpty();
        std::printf("first-frame-ns %lld rss-kb %lld libraries %lld\n", static_cast<long long>(ns),
                    static_cast<long long>(rss), static_cast<long long>(libraries));
        for (const Mapping &mapping : mappings)
            std::printf("library %lld %s\n", static_cast<long long>(mapping.residentKb),
                        mapping.library.isEmpty() ? "(no library: heap, stacks, other files)" : qPrintable(mapping.library));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}
