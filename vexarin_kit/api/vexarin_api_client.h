#pragma once

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_credential_source.h"
#include "vexarin_kit/api/vexarin_json.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/api/vexarin_transport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Query parameters in order. A null value leaves its key out; a list gives a repeated parameter;
// anything else is sent in its text form.
using VexarinQuery = QList<QPair<QString, QVariant>>;

// A bad argument, named after the parameter.
class VexarinArgumentError : public std::invalid_argument {
public:
    VexarinArgumentError(QString name, const QString &message);
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// The time-out of one transmission, as the cause of a `timeout` failure.
class VexarinTimeoutError : public std::runtime_error {
public:
    explicit VexarinTimeoutError(std::chrono::milliseconds limit);
};

// Gives the value of Accept-Language, asked anew for every transmission.
using VexarinLanguageCallback = std::function<std::optional<QString>()>;
// Takes the refused credential; gives the new one, or null for none.
using VexarinRefreshCallback = std::function<QCoro::Task<VexarinCredentialPtr>(VexarinCredentialPtr)>;

struct VexarinClientOptions {
    VexarinLanguageCallback language;
    VexarinRefreshCallback refresh;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// The arguments of one call.
struct VexarinCall {
    VexarinBody body;
    VexarinQuery query;
    VexarinHeaders headers;
    bool auth = true;
    VexarinCredentialPtr credential; // sent instead of the source's current one
};

// The one way the program speaks to the service: joins paths to the base URL, assembles the
// headers, sends the bearer credential towards the base URL's own origin only, waits at most 30
// seconds for the pluggable transport, turns every failure into a VexarinApiException, and answers
// a 401 by refreshing the credential once (one refresh in flight per credential) and retrying once.
//
// All calls run on one thread. A client may be destroyed with calls in flight: each of them, when
// its answer or its time-out wakes it, fails as offline ("the client was closed") without touching
// the destroyed client.
class VexarinApiClient {
public:
    using LanguageCallback = VexarinLanguageCallback;
    using RefreshCallback = VexarinRefreshCallback;

    using Options = VexarinClientOptions;
    using Call = VexarinCall;

    // Fails with a VexarinArgumentError named "baseUrl" when the URL has no scheme or no host, or is
    // plain http towards anything but a loopback address.
    VexarinApiClient(const QString &baseUrl, VexarinCredentialSource &source, VexarinTransport transport,
                     Options options = {});

    VexarinCredentialSource &source() const { return m_source; }
    const LanguageCallback &language() const { return m_language; }
    const RefreshCallback &refresh() const { return m_refresh; }
    const QUrl &baseUrl() const { return m_base; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    QUrl resolve(const QString &path, const VexarinQuery &query = {}) const;
    bool isTrusted(const QUrl &uri) const;

    // One call with the full credential and 401 protocol: the response of a 2xx status, or a
    // VexarinApiException.
    QCoro::Task<VexarinResponse> send(QString method, QString path, Call call = {});
    // `send`, then the decoded body; a text under a JSON content type is an invalid response.
    QCoro::Task<Json> json(QString method, QString path, Call call = {});

    QCoro::Task<Json> get(QString path, VexarinQuery query = {}, bool auth = true);
    QCoro::Task<Json> post(QString path, VexarinBody body = {}, bool auth = true, VexarinCredentialPtr credential = {});
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<Json> patch(QString path, Json body);
    QCoro::Task<Json> del(QString path);
    QCoro::Task<QByteArray> getBytes(QString path);

    static Json unwrap(const Json &value) { return json::unwrap(value); }
    // A random version-4 UUID in lower-case hex, grouped 8-4-4-4-12.
    static QString newIdempotencyKey();
    // Scheme and host in lower case with the effective port.
    static QString originOf(const QUrl &uri);

private:
    struct InFlightRefresh {
        VexarinCredentialPtr credential;
        quint64 serial = 0;
        VexarinSharedFuture<VexarinCredentialPtr> result;
    };

    QCoro::Task<VexarinResponse> transmit(QString method, QUrl uri, VexarinBody body, VexarinHeaders headers,
                                          VexarinCredentialPtr credential);
    QCoro::Task<VexarinCredentialPtr> unauthorized(VexarinCredentialPtr sent);
    QCoro::Task<VexarinCredentialPtr> refreshFor(VexarinCredentialPtr credential);
    QCoro::Task<VexarinCredentialPtr> runRefresh(VexarinCredentialPtr credential, quint64 serial);
    QCoro::Task<> reject(VexarinCredentialPtr credential);

    // Tells a suspended call whether its client still exists. A copy of a client is another client
    // and gets its own token.
    struct LifeToken {
        std::shared_ptr<const int> alive = std::make_shared<const int>(0);
        LifeToken() = default;
        LifeToken(const LifeToken &) : LifeToken() {}
        LifeToken &operator=(const LifeToken &) { return *this; }
    };
    using Life = std::weak_ptr<const int>;
    Life life() const { return m_life.alive; }

    QUrl m_base;
    QString m_origin;
    VexarinCredentialSource &m_source;
    VexarinTransport m_transport;
    LanguageCallback m_language;
    RefreshCallback m_refresh;
    std::chrono::milliseconds m_timeout;

    std::optional<InFlightRefresh> m_inFlight;
    std::optional<QPair<VexarinCredentialPtr, VexarinCredentialPtr>> m_lastAdopted;
    VexarinCredentialPtr m_lastRejected;
    quint64 m_refreshSerial = 0;
    LifeToken m_life;
};
