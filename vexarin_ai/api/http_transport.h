#pragma once

#include "vexarin_kit/api/vexarin_transport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace lumaroq {

// One file of a multipart form.
struct MultipartFile {
    QString partName;
    QByteArray bytes;
    QString fileName;
};

// A multipart form body; the client passes it to the transport untouched (as a VexarinBody's
// std::any).
struct MultipartForm {
    QList<QPair<QString, QString>> fields;
    QList<MultipartFile> files;
};

// The transport of the API client over the application's one HTTP client: plain and multipart
// requests, redirects never followed, no cookies, every status a response. A failure of the
// network becomes a VexarinTransportException; so does a request that is not idempotent whose
// connection closes before the response head (see sendHttpRequest).
VexarinTransport httpTransport(QNetworkAccessManager &client);

// How long the client keeps a host's connections once none of its requests is under way. Shorter than servers keep
// an idle connection (commonly 5 seconds or more), so that the client lets it go before a server closes it under a
// request being written; longer than the 2-second pause between the device link's polls, so that those reuse it.
inline constexpr int idleConnectionSeconds = 3;

// Sends one request on the HTTP client; the caller owns the reply. `body` null sends none.
// Qt sends a request again on its own when its connection closes before the response head. A
// request that is not idempotent (any verb but GET, HEAD, OPTIONS, TRACE, PUT and DELETE) goes out
// once instead, whatever connection it rode: the service may have taken it already, and a message
// sent twice is a second message and a second charge. Its reply then finishes with
// ContentReSendError and no status; the user, not the client, decides to send again. Idempotent
// requests keep Qt's resend.
QNetworkReply *sendHttpRequest(QNetworkAccessManager &client, QNetworkRequest request, const QByteArray &verb,
                               std::optional<QByteArray> body);

// What ended a reply that has no status, for the failure's cause: Qt words a request it did not send
// again as "Unknown error".
QString httpFailureCause(const QNetworkReply &reply);

} // namespace lumaroq
