#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace lumaroq::test {

// Whether a process still runs. A killed process that nobody has reaped yet (a zombie) counts as
// gone: it runs nothing any more.
inline bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

} // namespace lumaroq::test
