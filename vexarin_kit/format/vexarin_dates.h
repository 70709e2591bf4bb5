#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The service's date texts as local times, telling a calendar day apart from a moment.
struct VexarinDates {
    // "2025-03-01" is local midnight of that day (none when the day does not exist); a date-time with
    // a zone is converted to local time; one without a zone is read as local time.
    static std::optional<QDateTime> parse(const QString &text);
};
