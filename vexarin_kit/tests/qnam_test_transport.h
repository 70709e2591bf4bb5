#pragma once

#include "vexarin_kit/api/vexarin_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

// A bare transport over QNetworkAccessManager, enough to send the client's requests to the
// in-process stand-in service: redirects off, no cookies, statuses as responses.
inline VexarinTransport qnamTestTransport(QNetworkAccessManager &manager)
{
    return [&manager](VexarinRequest request) -> QCoro::Task<VexarinResponse> {
        QNetworkRequest wire(request.uri);
        wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : request.headers)
            wire.setRawHeader(name.toUtf8(), value.toUtf8());
        QByteArray body;
        if (const auto *bytes = std::get_if<QByteArray>(&request.body))
            body = *bytes;
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(wire, request.method.toLatin1(), body));
        co_await reply.get();
        if (reply->error() != QNetworkReply::NoError
            && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            throw VexarinTransportException(reply->errorString());
        VexarinResponse response;
        response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        response.bodyBytes = reply->readAll();
        co_return response;
    };
}
