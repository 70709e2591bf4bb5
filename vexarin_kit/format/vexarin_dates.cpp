#include "vexarin_kit/format/vexarin_dates.h"

#include <QRegularExpression>

namespace {

// Whether the time part holds a zone of any form. Qt's own ISO reader applies such a part as an
// offset (even "+2"), so only the zones we recognised ourselves may reach it.
bool hasZoneMark(QStringView text)
{
    const qsizetype t = text.indexOf(u'T');
    if (t < 0)
        return false;
    for (const QChar c : text.mid(t + 1)) {
        if (c == u'+' || c == u'-' || c == u'Z' || c == u'z')
            return true;
    }
    return false;
}

} // namespace

std::optional<QDateTime> VexarinDates::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto m = day.match(t); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    }

    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0)
        t[blank] = u'T';
    static const QRegularExpression zone(QStringLiteral("(?:[Zz]|[+-]\\d{2}(?::?\\d{2})?)$"));
    const auto m = zone.match(t);
    const QString body = m.hasMatch() ? t.left(m.capturedStart()) : t;
    // Anything else that looks like a zone ("+2", "-5", "+123") is neither a zone nor a local time.
    if (hasZoneMark(body))
        return std::nullopt;
    QDateTime parsed;
    if (m.hasMatch()) {
        QString z = m.captured(0);
        if (z.compare(u"z", Qt::CaseInsensitive) == 0)
            z = QStringLiteral("Z");
        else if (z.size() == 3)
            z += QStringLiteral(":00");
        else if (z.size() == 5)
            z.insert(3, u':');
        // A zone needs a time before it: "2025-03-01Z" is not a moment.
        if (!body.contains(u'T'))
            return std::nullopt;
        parsed = QDateTime::fromString(body + z, Qt::ISODateWithMs);
    } else {
        parsed = QDateTime::fromString(body, Qt::ISODateWithMs);
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}
