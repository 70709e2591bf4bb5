#include "vexarin_ai/api/chat_stream.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/api/sse_parser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <memory>

namespace lumaroq {

namespace {

// Replies are aborted and deleted later: the consumer may drop the stream from inside one of the
// reply's own signals.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (!reply)
            return;
        // Not disconnected first: aborting reaches the connection through the reply's own signals.
        reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Data that is not JSON gives the kind's event with every default, as a JSON null does.
std::optional<ChatEvent> chatEventOf(const SseEvent &event)
{
    const std::optional<Json> data = event.json();
    return chatEventFrom(event.type, data ? *data : Json());
}

enum class Wake { signal, timeout, aborted };

// Waits until the reply has news (head, data or its end), the abort signal fires, or the limit runs
// out (on the options' timer when they start one).
QCoro::Task<Wake> waitForReply(QNetworkReply *reply, bool head, AbortSignal abort,
                               std::optional<std::chrono::milliseconds> limit, ChatStreamOptions::StartTimer startTimer)
{
    if (abort.isAborted())
        co_return Wake::aborted;
    auto woke = VexarinSharedFuture<Wake>::pending();
    QObject context;
    QObject::connect(reply, &QNetworkReply::finished, &context, [woke] { woke.complete(Wake::signal); });
    if (head)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [woke] { woke.complete(Wake::signal); });
    else
        QObject::connect(reply, &QIODevice::readyRead, &context, [woke] { woke.complete(Wake::signal); });
    QTimer timer;
    std::shared_ptr<void> started;
    if (limit) {
        const auto expired = [woke] { woke.complete(Wake::timeout); };
        if (startTimer) {
            started = startTimer(*limit, expired);
        } else {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &context, expired);
            timer.start(*limit);
        }
    }
    const auto watch = abort.onAbort([woke] { woke.complete(Wake::aborted); });
    co_return co_await woke;
}

VexarinApiException sendFailure(VexarinApiFailure kind, const QUrl &uri, const QString &cause)
{
    return VexarinApiException::network(kind, QStringLiteral("POST"), uri,
                                        std::make_exception_ptr(VexarinTransportException(cause)), cause);
}

// Refused as any other answer that cannot be read, so that the chat says so in its usual words.
VexarinApiException tooLong(int status, const QUrl &uri, qsizetype limit)
{
    VexarinApiException failure = VexarinApiException::invalidResponse(status, QString(), QStringLiteral("POST"), uri);
    failure.causeText = QStringLiteral("a line or event of the stream passed %1 characters").arg(limit);
    return failure;
}

struct Opened {
    ReplyPtr reply;
    int status = 0;
};

// Sends the request and waits for its head.
QCoro::Task<Opened> openRequest(VexarinApiClient *client, QNetworkAccessManager *http, QUrl uri, QByteArray body,
                                VexarinCredentialPtr credential, AbortSignal abort, ChatStreamOptions options)
{
    if (abort.isAborted())
        throw sendFailure(VexarinApiFailure::offline, uri, QStringLiteral("aborted"));
    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (client->language()) {
        if (const auto language = client->language()(); language && !language->isEmpty())
            request.setRawHeader("Accept-Language", language->toUtf8());
    }
    if (credential)
        request.setRawHeader("Authorization", "Bearer " + credential->accessToken.toUtf8());

    Opened opened;
    opened.reply.reset(sendHttpRequest(*http, request, "POST", body));
    opened.reply->setReadBufferSize(options.readBufferSize);
    QNetworkReply *reply = opened.reply.get();
    while (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !reply->isFinished()) {
        const Wake wake = co_await waitForReply(reply, true, abort, options.headTimeout, options.startTimer);
        if (wake == Wake::timeout)
            // Nobody would read a request left running, and it would hold its body in memory.
            throw sendFailure(VexarinApiFailure::timeout, uri, QStringLiteral("no response head within %1 ms").arg(options.headTimeout.count()));
        if (wake == Wake::aborted)
            throw sendFailure(VexarinApiFailure::offline, uri, QStringLiteral("aborted"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw sendFailure(VexarinApiFailure::offline, uri, httpFailureCause(*reply));
    opened.status = status.toInt();
    co_return opened;
}

QCoro::Task<VexarinResponse> readWhole(Opened opened, QUrl uri, AbortSignal abort)
{
    QNetworkReply *reply = opened.reply.get();
    // The refusal's body is read whole; it is small, and its wait is bounded only by the abort.
    reply->setReadBufferSize(0);
    while (!reply->isFinished()) {
        if (co_await waitForReply(reply, false, abort, std::nullopt, {}) == Wake::aborted)
            throw sendFailure(VexarinApiFailure::offline, uri, QStringLiteral("aborted"));
    }
    VexarinResponse response;
    response.statusCode = opened.status;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    response.bodyBytes = reply->readAll();
    co_return response;
}

// This call's own refresh: it shares nothing with the client's refresh in flight.
QCoro::Task<VexarinCredentialPtr> refreshFor(VexarinApiClient *client, VexarinCredentialPtr credential)
{
    if (!client->refresh())
        co_return VexarinCredentialPtr();
    VexarinCredentialPtr refreshed;
    bool refused = false;
    try {
        refreshed = co_await client->refresh()(credential);
    } catch (const VexarinApiException &e) {
        if (e.statusCode != 401 && e.statusCode != 403)
            throw;
        refused = true;
    }
    if (refused || !refreshed)
        co_return VexarinCredentialPtr();
    co_await client->source().credentialRefreshed(credential, refreshed);
    co_return refreshed == client->source().credential() ? refreshed : VexarinCredentialPtr();
}

} // namespace

ChatStream openChatStream(VexarinApiClient *client, QNetworkAccessManager *http, TermsGate *terms, QString path,
                          Json body, AbortSignal abort, ChatStreamOptions options)
{
    const QUrl uri = client->resolve(path);
    const bool trusted = client->isTrusted(uri);
    VexarinCredentialSource &source = client->source();
    const QByteArray payload = body.is_null() ? QByteArray("{}")
                                              : QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    VexarinCredentialPtr credential = trusted ? source.credential() : nullptr;
    bool refreshed = false;
    bool termsRetried = false;

    while (true) {
        Opened opened = co_await openRequest(client, http, uri, payload, credential, abort, options);
        if (opened.status >= 200 && opened.status <= 299) {
            QNetworkReply *reply = opened.reply.get();
            SseParser parser(options.maxEventLength);
            bool turnDue = false; // a chunk was read since the event loop last ran
            while (true) {
                if (abort.isAborted())
                    throw sendFailure(VexarinApiFailure::offline, uri, QStringLiteral("aborted"));
                if (reply->bytesAvailable() > 0) {
                    if (turnDue) {
                        // The reply may hold megabytes that came in while the chat was busy: the
                        // event loop gets a turn between two of their chunks, so that the window
                        // answers while they are read.
                        turnDue = false;
                        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                        continue;
                    }
                    const QByteArray chunk = reply->read(options.readBufferSize);
                    for (const SseEvent &event : parser.addBytes(chunk)) {
                        if (auto chatEvent = chatEventOf(event))
                            co_yield std::move(*chatEvent);
                    }
                    if (parser.hasDecodeError())
                        throw SseDecodeError();
                    if (parser.tooLong())
                        throw tooLong(opened.status, uri, options.maxEventLength);
                    turnDue = true;
                    continue;
                }
                turnDue = false;
                if (reply->isFinished()) {
                    if (reply->error() != QNetworkReply::NoError)
                        throw sendFailure(VexarinApiFailure::offline, uri, reply->errorString());
                    for (const SseEvent &event : parser.close()) {
                        if (auto chatEvent = chatEventOf(event))
                            co_yield std::move(*chatEvent);
                    }
                    co_return;
                }
                if (co_await waitForReply(reply, false, abort, std::nullopt, options.startTimer) == Wake::aborted)
                    throw sendFailure(VexarinApiFailure::offline, uri, QStringLiteral("aborted"));
            }
        }

        const int status = opened.status;
        const VexarinResponse response = co_await readWhole(std::move(opened), uri, abort);
        const VexarinApiException failure = AssistantErrors::fromResponse(response, uri);
        if (status == 401 && credential && credential == source.credential()) {
            if (!refreshed) {
                if (auto next = co_await refreshFor(client, credential)) {
                    refreshed = true;
                    credential = next;
                    continue;
                }
            }
            if (credential == source.credential())
                co_await source.credentialRejected(credential);
            refreshed = true;
        }
        if (termsRetried || !co_await termsAccepted(*terms, source, failure, credential))
            throw failure;
        credential = trusted ? source.credential() : nullptr;
        termsRetried = true;
    }
}

} // namespace lumaroq
