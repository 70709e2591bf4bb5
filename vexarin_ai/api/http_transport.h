#pragma once

#include "vexarin_kit/api/vexarin_transport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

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
// network becomes a VexarinTransportException.
VexarinTransport httpTransport(QNetworkAccessManager &client);

} // namespace lumaroq
