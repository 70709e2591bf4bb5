#include "vexarin_kit/api/vexarin_api_client.h"

#include <QHostAddress>
#include <QRandomGenerator>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString decodeQueryPart(QString part)
{
    part.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encodeQueryPart(const QString &part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

QStringList queryValues(const QVariant &value)
{
    QStringList values;
    if (value.typeId() == QMetaType::QStringList) {
        values = value.toStringList();
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const auto &element : value.toList())
            values << element.toString();
    } else {
        values << value.toString();
    }
    return values;
}

// The URI's own query with the map's entries set over it, in the order keys first appear.
void mergeQuery(QUrl &uri, const VexarinQuery &query)
{
    QList<QPair<QString, QStringList>> params;
    auto slot = [&params](const QString &key) -> QStringList * {
        for (auto &[name, values] : params) {
            if (name == key)
                return &values;
        }
        return nullptr;
    };
    const QString own = uri.query(QUrl::FullyEncoded);
    for (const auto &item : own.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString key = decodeQueryPart(eq < 0 ? item : item.left(eq));
        const QString value = eq < 0 ? QString() : decodeQueryPart(item.mid(eq + 1));
        if (auto *values = slot(key))
            values->append(value);
        else
            params.append({key, {value}});
    }
    for (const auto &[key, value] : query) {
        if (value.isNull())
            continue;
        const QStringList values = queryValues(value);
        if (auto *existing = slot(key))
            *existing = values;
        else
            params.append({key, values});
    }
    QStringList parts;
    for (const auto &[key, values] : params) {
        for (const auto &value : values)
            parts << encodeQueryPart(key) + u'=' + encodeQueryPart(value);
    }
    if (parts.isEmpty())
        uri.setQuery(QString());
    else
        uri.setQuery(parts.join(u'&'), QUrl::TolerantMode);
}

// A call woken after its client was destroyed ends with this failure; it must not read the client.
void ensureOpen(const std::weak_ptr<const int> &life, const QString &method, const QUrl &uri)
{
    if (life.expired())
        throw VexarinApiException::network(VexarinApiFailure::offline, method, uri, {},
                                           QStringLiteral("the client was closed"));
}

QCoro::Task<VexarinResponse> callTransport(VexarinTransport transport, VexarinRequest request)
{
    // A transport that throws before its first suspension fails this task like any other.
    co_return co_await transport(std::move(request));
}

} // namespace

VexarinArgumentError::VexarinArgumentError(QString name, const QString &message)
    : std::invalid_argument((name + QStringLiteral(": ") + message).toStdString())
    , m_name(std::move(name))
{
}

VexarinTimeoutError::VexarinTimeoutError(std::chrono::milliseconds limit)
    : std::runtime_error("no response within " + std::to_string(limit.count()) + " ms")
{
}

VexarinApiClient::VexarinApiClient(const QString &baseUrl, VexarinCredentialSource &source,
                                   VexarinTransport transport, Options options)
    : m_base(baseUrl, QUrl::TolerantMode)
    , m_source(source)
    , m_transport(std::move(transport))
    , m_language(std::move(options.language))
    , m_refresh(std::move(options.refresh))
    , m_timeout(options.timeout)
{
    if (!m_base.isValid() || m_base.scheme().isEmpty() || m_base.host().isEmpty())
        throw VexarinArgumentError(QStringLiteral("baseUrl"), QStringLiteral("mutlak URL olmalı"));
    // Tokens are never sent in the clear, except to this machine.
    const QString scheme = m_base.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(m_base.host())))
        throw VexarinArgumentError(QStringLiteral("baseUrl"), QStringLiteral("https required (plain http only on loopback)"));
    m_origin = originOf(m_base);
}

QString VexarinApiClient::originOf(const QUrl &uri)
{
    const QString scheme = uri.scheme().toLower();
    const int defaultPort = scheme == u"https" ? 443 : scheme == u"http" ? 80 : 0;
    return scheme + QStringLiteral("://") + uri.host().toLower() + u':' + QString::number(uri.port(defaultPort));
}

bool VexarinApiClient::isTrusted(const QUrl &uri) const
{
    return originOf(uri) == m_origin;
}

QUrl VexarinApiClient::resolve(const QString &path, const VexarinQuery &query) const
{
    const QUrl ref(path, QUrl::TolerantMode);
    QUrl uri;
    if (!ref.scheme().isEmpty()) {
        uri = ref;
    } else if (path.startsWith(QStringLiteral("//"))) {
        uri = ref;
        uri.setScheme(m_base.scheme());
    } else {
        uri.setScheme(m_base.scheme());
        uri.setHost(m_base.host());
        if (m_base.port() != -1)
            uri.setPort(m_base.port());
        QString basePath = m_base.path(QUrl::FullyEncoded);
        if (basePath.endsWith(u'/'))
            basePath.chop(1);
        QString own = ref.path(QUrl::FullyEncoded);
        if (!own.startsWith(u'/'))
            own.prepend(u'/');
        uri.setPath(basePath + own, QUrl::TolerantMode);
        if (ref.hasQuery())
            uri.setQuery(ref.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    if (!query.isEmpty())
        mergeQuery(uri, query);
    return uri;
}

QCoro::Task<VexarinResponse> VexarinApiClient::transmit(QString method, QUrl uri, VexarinBody body,
                                                        VexarinHeaders headers, VexarinCredentialPtr credential)
{
    VexarinRequest request {method, uri, {}, {}};
    request.headers.append({QStringLiteral("Accept"), QStringLiteral("application/json")});
    if (m_language) {
        if (const auto language = m_language(); language && !language->isEmpty())
            request.headers.append({QStringLiteral("Accept-Language"), *language});
    }
    if (credential)
        request.headers.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + credential->accessToken});
    if (const auto *value = std::get_if<Json>(&body); value && value->is_object()) {
        request.body = QByteArray::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
        request.headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")});
    } else {
        request.body = std::move(body);
    }
    for (const auto &[name, value] : headers) {
        bool replaced = false;
        for (auto &header : request.headers) {
            if (header.first == name) {
                header.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            request.headers.append({name, value});
    }

    const Life alive = life();
    const std::chrono::milliseconds limit = m_timeout;
    const auto pending = VexarinSharedFuture<VexarinResponse>::start(callTransport(m_transport, std::move(request)));
    const bool answered = co_await pending.waitFor(limit);
    // Whatever woke this call (the answer or the time-out), the client may be gone by now.
    ensureOpen(alive, method, uri);
    if (!answered) {
        const VexarinTimeoutError error(limit);
        throw VexarinApiException::network(VexarinApiFailure::timeout, method, uri, std::make_exception_ptr(error),
                                           QString::fromStdString(error.what()));
    }
    try {
        co_return co_await pending;
    } catch (const VexarinTransportException &e) {
        throw VexarinApiException::network(VexarinApiFailure::offline, method, uri, std::current_exception(), e.cause());
    } catch (const VexarinApiException &) {
        throw;
    } catch (const std::exception &e) {
        throw VexarinApiException::network(VexarinApiFailure::offline, method, uri, std::current_exception(),
                                           QString::fromUtf8(e.what()));
    } catch (...) {
        throw VexarinApiException::network(VexarinApiFailure::offline, method, uri, std::current_exception(),
                                           QStringLiteral("unknown error"));
    }
}

QCoro::Task<VexarinResponse> VexarinApiClient::send(QString method, QString path, Call call)
{
    const QUrl uri = resolve(path, call.query);
    const bool trusted = isTrusted(uri);
    VexarinCredentialPtr sent;
    if (call.auth && trusted)
        sent = call.credential ? call.credential : m_source.credential();

    VexarinResponse response = co_await transmit(method, uri, call.body, call.headers, sent);
    if (isSuccess(response.statusCode))
        co_return response;
    VexarinApiException failure = VexarinApiException::fromResponse(response, method, uri);
    if (response.statusCode != 401 || !sent)
        throw failure;

    const VexarinCredentialPtr retryWith = co_await unauthorized(sent);
    if (!retryWith)
        throw failure;
    response = co_await transmit(method, uri, call.body, call.headers, retryWith);
    if (isSuccess(response.statusCode))
        co_return response;
    VexarinApiException second = VexarinApiException::fromResponse(response, method, uri);
    if (response.statusCode == 401 && m_source.credential() == retryWith)
        co_await reject(retryWith);
    throw second;
}

QCoro::Task<VexarinCredentialPtr> VexarinApiClient::unauthorized(VexarinCredentialPtr sent)
{
    if (sent != m_source.credential()) {
        // Someone else refreshed meanwhile: retry only when that refresh led from this very credential
        // to the one that is current now.
        const auto current = m_source.credential();
        if (m_lastAdopted && m_lastAdopted->first == sent && m_lastAdopted->second == current)
            co_return current;
        co_return VexarinCredentialPtr();
    }
    if (!m_refresh) {
        co_await reject(sent);
        co_return VexarinCredentialPtr();
    }
    const Life alive = life();
    const QUrl base = m_base;
    VexarinCredentialPtr refreshed;
    bool refused = false;
    try {
        refreshed = co_await refreshFor(sent);
    } catch (const VexarinApiException &e) {
        if (e.statusCode != 401 && e.statusCode != 403)
            throw;
        refused = true;
    }
    ensureOpen(alive, QString(), base);
    if (refused || !refreshed) {
        co_await reject(sent);
        co_return VexarinCredentialPtr();
    }
    // The source may have signed out or switched accounts while the refresh ran.
    co_return refreshed == m_source.credential() ? refreshed : VexarinCredentialPtr();
}

QCoro::Task<VexarinCredentialPtr> VexarinApiClient::refreshFor(VexarinCredentialPtr credential)
{
    if (m_inFlight && m_inFlight->credential == credential && m_inFlight->result.isValid())
        co_return co_await m_inFlight->result;
    const quint64 serial = ++m_refreshSerial;
    m_inFlight = InFlightRefresh {credential, serial, {}};
    auto result = VexarinSharedFuture<VexarinCredentialPtr>::start(runRefresh(credential, serial));
    if (m_inFlight && m_inFlight->serial == serial)
        m_inFlight->result = result;
    co_return co_await result;
}

QCoro::Task<VexarinCredentialPtr> VexarinApiClient::runRefresh(VexarinCredentialPtr credential, quint64 serial)
{
    // Only this refresh may empty the slot: a newer one may have replaced it meanwhile, and
    // emptying that one would start a second refresh with a spent refresh token.
    const Life alive = life();
    const QUrl base = m_base;
    auto release = [this, serial, alive] {
        if (!alive.expired() && m_inFlight && m_inFlight->serial == serial)
            m_inFlight.reset();
    };
    // The call holds its own copy of the callback: a coroutine callback keeps its captures in the
    // callback object, which goes with the client.
    const RefreshCallback refresh = m_refresh;
    VexarinCredentialPtr refreshed;
    try {
        refreshed = co_await refresh(credential);
        ensureOpen(alive, QString(), base);
        if (refreshed) {
            co_await m_source.credentialRefreshed(credential, refreshed);
            ensureOpen(alive, QString(), base);
            if (m_source.credential() == refreshed)
                m_lastAdopted = QPair(credential, refreshed);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    co_return refreshed;
}

QCoro::Task<> VexarinApiClient::reject(VexarinCredentialPtr credential)
{
    if (credential == m_lastRejected)
        co_return;
    m_lastRejected = credential;
    co_await m_source.credentialRejected(credential);
}

QCoro::Task<Json> VexarinApiClient::json(QString method, QString path, Call call)
{
    const QUrl uri = resolve(path, call.query);
    const VexarinResponse response = co_await send(method, path, std::move(call));
    Json value = response.decoded();
    if (value.is_string() && response.header(QStringLiteral("content-type")).contains(u"json", Qt::CaseInsensitive))
        throw VexarinApiException::invalidResponse(response.statusCode, response.bodyText(), method, uri);
    co_return value;
}

QCoro::Task<Json> VexarinApiClient::get(QString path, VexarinQuery query, bool auth)
{
    // Arguments are bound to names first: g++ 12 destroys aggregate temporaries of a co_await
    // expression twice.
    VexarinCall call {.query = std::move(query), .auth = auth};
    co_return co_await json(QStringLiteral("GET"), std::move(path), std::move(call));
}

QCoro::Task<Json> VexarinApiClient::post(QString path, VexarinBody body, bool auth, VexarinCredentialPtr credential)
{
    VexarinCall call {.body = std::move(body), .auth = auth, .credential = std::move(credential)};
    co_return co_await json(QStringLiteral("POST"), std::move(path), std::move(call));
}

QCoro::Task<Json> VexarinApiClient::put(QString path, Json body)
{
    VexarinCall call {.body = std::move(body)};
    co_return co_await json(QStringLiteral("PUT"), std::move(path), std::move(call));
}

QCoro::Task<Json> VexarinApiClient::patch(QString path, Json body)
{
    VexarinCall call {.body = std::move(body)};
    co_return co_await json(QStringLiteral("PATCH"), std::move(path), std::move(call));
}

QCoro::Task<Json> VexarinApiClient::del(QString path)
{
    co_return co_await json(QStringLiteral("DELETE"), std::move(path));
}

QCoro::Task<QByteArray> VexarinApiClient::getBytes(QString path)
{
    const VexarinResponse response = co_await send(QStringLiteral("GET"), std::move(path));
    co_return response.bodyBytes;
}

QString VexarinApiClient::newIdempotencyKey()
{
    quint8 bytes[16];
    QRandomGenerator *random = QRandomGenerator::system();
    for (auto &b : bytes)
        b = static_cast<quint8>(random->bounded(256));
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 16).toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}
