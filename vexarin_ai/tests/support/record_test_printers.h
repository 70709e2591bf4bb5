#pragma once

// Readable failure messages for the Qt values the record tests compare. Internal linkage, so that
// other test files may print these types their own way.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>

[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

[[maybe_unused]] static void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

[[maybe_unused]] static void PrintTo(const QDateTime &t, std::ostream *os)
{
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
