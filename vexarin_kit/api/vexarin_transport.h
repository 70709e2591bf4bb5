#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <any>
#include <exception>
#include <functional>
#include <string>
#include <variant>

// A request body: none, a JSON value (a map is encoded by the client and sent as JSON; any other
// value is passed on as it is), already encoded bytes, or any other object that a transport knows
// how to send (the assistant client's multipart record).
using VexarinBody = std::variant<std::monostate, Json, QByteArray, std::any>;

// Headers in insertion order; the client replaces an earlier header spelled the same way.
using VexarinHeaders = QList<QPair<QString, QString>>;

// What the client hands to the transport.
struct VexarinRequest {
    QString method; // upper case
    QUrl uri;       // resolved, absolute
    VexarinHeaders headers;
    VexarinBody body;

    QString header(const QString &name) const; // exact spelling; empty when absent
    QString toString() const { return method + u' ' + uri.toString(); }
};

// What the transport gives back. Every status is a response; only a failed network call throws.
struct VexarinResponse {
    int statusCode = 0;
    QMap<QString, QString> headers; // names in lower case
    QByteArray bodyBytes;

    // The body as UTF-8, malformed sequences replaced rather than refused.
    QString bodyText() const { return QString::fromUtf8(bodyBytes); }
    // Null for an empty body; the JSON value when the text (leading white space aside) begins with
    // "{" or "[" and parses; otherwise the text itself as a JSON string.
    Json decoded() const;
    QString header(const QString &lowerName) const { return headers.value(lowerName); }
};

// Thrown by a transport when the network call itself fails.
class VexarinTransportException : public std::exception {
public:
    explicit VexarinTransportException(QString cause);
    const QString &cause() const { return m_cause; }
    QString toString() const { return QStringLiteral("VexarinTransportException(offline: %1)").arg(m_cause); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_cause;
    std::string m_what;
};

// The pluggable transport: sends one request, completes with its response or fails.
using VexarinTransport = std::function<QCoro::Task<VexarinResponse>(VexarinRequest)>;
