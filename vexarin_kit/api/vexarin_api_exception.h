#pragma once

#include "vexarin_kit/api/vexarin_json.h"
#include "vexarin_kit/api/vexarin_transport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

enum class VexarinApiFailure { offline, timeout, http, invalidResponse };

QString toString(VexarinApiFailure failure);

// Field name to its texts, in the order the service gave them.
using VexarinFieldErrors = QList<QPair<QString, QStringList>>;

// Reads an "errors" map of the service: a list gives the texts of its elements, a missing value no
// texts, any other value its one text form. Anything but a map gives no field errors.
VexarinFieldErrors vexarinFieldErrorsOf(const Json &errors);

// The one failure of every service call: no network, no answer in time, an HTTP error status, or a
// body that claims to be JSON and is not.
class VexarinApiException : public std::exception {
public:
    VexarinApiFailure failure = VexarinApiFailure::offline;
    std::optional<int> statusCode;   // none for offline and timeout
    std::optional<QString> code;     // the server's error code
    std::optional<QString> message;  // the server's message
    Json body;                       // the decoded response body, whatever its shape
    VexarinFieldErrors fieldErrors;
    QString method;
    QUrl uri;
    std::optional<std::chrono::seconds> retryAfter;
    std::exception_ptr cause;        // the transport failure or the time-out
    QString causeText;               // the cause's text form

    bool isNetwork() const
    {
        return failure == VexarinApiFailure::offline || failure == VexarinApiFailure::timeout;
    }

    // The texts of one field; empty when the service named none.
    QStringList fieldError(const QString &field) const;

    // For the debug log only.
    QString toString() const;
    const char *what() const noexcept override;

    // The http failure of a response outside 200 to 299.
    static VexarinApiException fromResponse(const VexarinResponse &response, const QString &method, const QUrl &uri);
    // offline or timeout, with the underlying error.
    static VexarinApiException network(VexarinApiFailure failure, const QString &method, const QUrl &uri,
                                       std::exception_ptr cause, QString causeText);
    // A body that claims to be JSON and is not.
    static VexarinApiException invalidResponse(int statusCode, const QString &text, const QString &method,
                                               const QUrl &uri);

private:
    mutable std::string m_what;
};

// Reads "retry-after" as whole seconds. An HTTP date, a negative number or anything else that is
// not a whole number of seconds gives none.
std::optional<std::chrono::seconds> parseRetryAfter(const QString &header);
