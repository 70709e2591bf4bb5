#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcPlicora)

// The package's failures that nobody awaits (a failed read of the provider, an error on the event
// channel) end here, in the warning log, with what the package was doing.
void plicoraReportError(const QString &context, const QString &description);
void plicoraReportError(const QString &context, std::exception_ptr error);
