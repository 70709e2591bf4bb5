#include "vexarin_kit/format/vexarin_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Gives `part` without its group separators, or none when it is not grouped in threes after a
// first group of one to three characters.
std::optional<QString> ungroup(const QString &part, QChar separator)
{
    if (!part.contains(separator))
        return part;
    const QStringList groups = part.split(separator);
    const qsizetype first = groups.first().size();
    if (first < 1 || first > 3)
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return std::nullopt;
    }
    return groups.join(QString());
}

bool isIgnored(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009)
        || c == QLatin1Char('\'') || c == QChar(0x2019);
}

} // namespace

qint64 VexarinNumbers::toMinorUnits(int decimals, double amount)
{
    const double product = amount * std::pow(10.0, decimals);
    // Fifteen significant digits are exact for a double; the digits beyond are the binary noise.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", product);
    const double rounded = std::round(std::strtod(text, nullptr));
    // Out of range (or not a number) would be undefined in the conversion; saturate instead.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

std::optional<double> VexarinNumbers::tryParseLocale(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (!isIgnored(c))
            s.append(c);
    }
    if (s.isEmpty())
        return std::nullopt;

    bool negative = false;
    if (s.front() == QLatin1Char('-') || s.front() == QChar(0x2212)) {
        negative = true;
        s.remove(0, 1);
    } else if (s.front() == QLatin1Char('+')) {
        s.remove(0, 1);
    }

    bool hasDigit = false;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            hasDigit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return std::nullopt;
    }
    if (!hasDigit)
        return std::nullopt;

    const QChar dot('.');
    const QChar comma(',');
    const qsizetype dots = s.count(dot);
    const qsizetype commas = s.count(comma);
    QString integer;
    QString fraction;
    if (dots > 0 && commas > 0) {
        const QChar decimal = s.lastIndexOf(dot) > s.lastIndexOf(comma) ? dot : comma;
        const QChar group = decimal == dot ? comma : dot;
        const qsizetype at = s.indexOf(decimal);
        fraction = s.mid(at + 1);
        if (fraction.contains(dot) || fraction.contains(comma))
            return std::nullopt;
        const auto grouped = ungroup(s.left(at), group);
        if (!grouped)
            return std::nullopt;
        integer = *grouped;
    } else if (dots + commas == 1) {
        const qsizetype at = s.indexOf(dots == 1 ? dot : comma);
        integer = s.left(at);
        fraction = s.mid(at + 1);
    } else if (dots + commas > 1) {
        const auto grouped = ungroup(s, dots > 0 ? dot : comma);
        if (!grouped)
            return std::nullopt;
        integer = *grouped;
    } else {
        integer = s;
    }

    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    QString number = integer.isEmpty() ? QStringLiteral("0") : integer;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}
