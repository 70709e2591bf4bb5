#include "vexarin_ai/api/http_transport.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace lumaroq {

namespace {

QNetworkRequest wireRequest(const VexarinRequest &request, bool multipart)
{
    QNetworkRequest wire(request.uri);
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nothing of a response is kept and nothing stored is sent.
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : request.headers) {
        // The multipart body brings its own content type with its boundary.
        if (multipart && name == u"Content-Type")
            continue;
        wire.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    return wire;
}

QHttpMultiPart *multipartOf(const MultipartForm &form)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto quoted = [](QString s) {
        s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).remove(u'\r').remove(u'\n');
        return s.toUtf8();
    };
    for (const auto &[name, value] : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quoted(name) + "\"");
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const auto &file : form.files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"" + quoted(file.partName) + "\"; filename=\"" + quoted(file.fileName) + "\"");
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setBody(file.bytes);
        multipart->append(part);
    }
    return multipart;
}

} // namespace

VexarinTransport httpTransport(QNetworkAccessManager &client)
{
    QPointer<QNetworkAccessManager> manager(&client);
    return [manager](VexarinRequest request) -> QCoro::Task<VexarinResponse> {
        if (!manager)
            throw VexarinTransportException(QStringLiteral("the HTTP client is gone"));
        const MultipartForm *form = nullptr;
        if (const auto *any = std::get_if<std::any>(&request.body))
            form = std::any_cast<MultipartForm>(any);
        const QNetworkRequest wire = wireRequest(request, form != nullptr);
        const QByteArray verb = request.method.toLatin1();

        std::unique_ptr<QNetworkReply> reply;
        if (form) {
            QHttpMultiPart *multipart = multipartOf(*form);
            reply.reset(manager->sendCustomRequest(wire, verb, multipart));
            multipart->setParent(reply.get());
        } else if (const auto *bytes = std::get_if<QByteArray>(&request.body)) {
            reply.reset(manager->sendCustomRequest(wire, verb, *bytes));
        } else if (verb == "POST" || verb == "PUT" || verb == "PATCH") {
            // Only an encoded text is a body; anything else sends none, but says so with a zero
            // length, or servers wait for a body that never comes.
            reply.reset(manager->sendCustomRequest(wire, verb, QByteArray()));
        } else {
            reply.reset(manager->sendCustomRequest(wire, verb));
        }
        co_await reply.get();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            throw VexarinTransportException(reply->errorString());
        VexarinResponse response;
        response.statusCode = status.toInt();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        response.bodyBytes = reply->readAll();
        co_return response;
    };
}

} // namespace lumaroq
