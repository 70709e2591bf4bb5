#include "vexarin_ai/api/http_transport.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace lumaroq {

namespace {

// A body that can be read only once. Qt has no switch for its resend: before it sends a request again it rewinds the
// body, and where the body cannot be rewound it fails the reply with ContentReSendError instead. Sequential and
// unbuffered, so that Qt neither seeks it nor copies it into a buffer of its own that it could rewind (it copies a
// sequential body unless told not to buffer it and given its length).
//
// A connection that ends before the answer's head looks the same to the client whether the server read the request
// or not (an idle close it noticed late, or a failure after taking it), and which connection a request rode cannot be
// told reliably; so no such request goes out twice. The idle closes are kept rare instead: see idleConnectionSeconds.
class OnceBody : public QIODevice {
public:
    explicit OnceBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_read == m_bytes.size())
            return -1;
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

bool isIdempotent(const QByteArray &verb)
{
    static const QByteArray idempotent[] = {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
    return std::find(std::begin(idempotent), std::end(idempotent), verb) != std::end(idempotent);
}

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

struct EncodedForm {
    QByteArray contentType;
    QByteArray body;
};

// Encoded here rather than by QHttpMultiPart: Qt rewinds that one to send it again.
EncodedForm encodedForm(const MultipartForm &form)
{
    QByteArray boundary = "lumaroq-";
    for (int i = 0; i < 4; ++i)
        boundary += QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
    auto quoted = [](QString s) {
        s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).remove(u'\r').remove(u'\n');
        return s.toUtf8();
    };
    EncodedForm encoded {"multipart/form-data; boundary=" + boundary, {}};
    auto part = [&](const QByteArray &headers, const QByteArray &body) {
        encoded.body += "--" + boundary + "\r\n" + headers + "\r\n" + body + "\r\n";
    };
    for (const auto &[name, value] : form.fields)
        part("Content-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n", value.toUtf8());
    for (const auto &file : form.files) {
        part("Content-Disposition: form-data; name=\"" + quoted(file.partName) + "\"; filename=\""
                 + quoted(file.fileName) + "\"\r\nContent-Type: application/octet-stream\r\n",
             file.bytes);
    }
    encoded.body += "--" + boundary + "--\r\n";
    return encoded;
}

} // namespace

QNetworkReply *sendHttpRequest(QNetworkAccessManager &client, QNetworkRequest request, const QByteArray &verb,
                               std::optional<QByteArray> body)
{
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, idleConnectionSeconds);
    if (isIdempotent(verb))
        return body ? client.sendCustomRequest(request, verb, *body) : client.sendCustomRequest(request, verb);
    // No body is an empty one: a request without a body device is one Qt sends again freely.
    const qint64 length = body ? body->size() : 0;
    auto *once = new OnceBody(body.value_or(QByteArray()));
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    QNetworkReply *reply = client.sendCustomRequest(request, verb, once);
    once->setParent(reply);
    return reply;
}

QString httpFailureCause(const QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("the connection closed before the response; the request is not sent again");
    return reply.errorString();
}

VexarinTransport httpTransport(QNetworkAccessManager &client)
{
    QPointer<QNetworkAccessManager> manager(&client);
    return [manager](VexarinRequest request) -> QCoro::Task<VexarinResponse> {
        if (!manager)
            throw VexarinTransportException(QStringLiteral("the HTTP client is gone"));
        const MultipartForm *form = nullptr;
        if (const auto *any = std::get_if<std::any>(&request.body))
            form = std::any_cast<MultipartForm>(any);
        QNetworkRequest wire = wireRequest(request, form != nullptr);
        const QByteArray verb = request.method.toLatin1();

        std::optional<QByteArray> body;
        if (form) {
            EncodedForm encoded = encodedForm(*form);
            wire.setRawHeader("Content-Type", encoded.contentType);
            body = std::move(encoded.body);
        } else if (const auto *bytes = std::get_if<QByteArray>(&request.body)) {
            body = *bytes;
        } else if (verb == "POST" || verb == "PUT" || verb == "PATCH") {
            // Only an encoded text is a body; anything else sends none, but says so with a zero
            // length, or servers wait for a body that never comes.
            body = QByteArray();
        }
        std::unique_ptr<QNetworkReply> reply(sendHttpRequest(*manager, wire, verb, std::move(body)));
        co_await reply.get();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            throw VexarinTransportException(httpFailureCause(*reply));
        VexarinResponse response;
        response.statusCode = status.toInt();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
        response.bodyBytes = reply->readAll();
        co_return response;
    };
}

} // namespace lumaroq
