#include "vexarin_auth/api/vexarin_auth_api.h"

#include "vexarin_auth/api/vexarin_auth_reading.h"

#include <QRegularExpression>

#include <array>

using vexarin_auth::nonBlank;
using vexarin_auth::wholeNumber;

namespace {

const Json &emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

bool needsDeviceId(const QString &path)
{
    static const std::array<const char *, 5> paths {"login", "register", "social/nonce", "social/google", "social/apple"};
    return std::any_of(paths.begin(), paths.end(), [&](const char *p) { return path == QLatin1String(p); });
}

bool needsVerification(const QString &path)
{
    static const std::array<const char *, 6> paths {"login", "register", "two-factor", "accept-terms",
                                                    "social/google", "social/apple"};
    return std::any_of(paths.begin(), paths.end(), [&](const char *p) { return path == QLatin1String(p); });
}

QString withoutWhiteSpace(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    QString t = text;
    return t.remove(space);
}

std::optional<std::chrono::seconds> positiveSeconds(const Json &value)
{
    const auto n = wholeNumber(value);
    if (!n || *n <= 0)
        return std::nullopt;
    return std::chrono::seconds(*n);
}

// A whole number of seconds, given as a number or a text holding one.
std::optional<std::chrono::seconds> retrySeconds(const Json &value)
{
    if (value.is_string())
        return parseRetryAfter(json::qs(value.get_ref<const std::string &>()));
    const auto n = wholeNumber(value);
    if (!n || *n < 0)
        return std::nullopt;
    return std::chrono::seconds(*n);
}

// Field errors of a body, read as the API client reads those of a failed response.
VexarinFieldErrors fieldErrorsOf(const Json &body)
{
    VexarinResponse response;
    response.bodyBytes = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return VexarinApiException::fromResponse(response, {}, {}).fieldErrors;
}

std::optional<VexarinAuthFailureReason> reasonOfWord(const QString &word)
{
    using R = VexarinAuthFailureReason;
    static const QList<QPair<QString, R>> words {
        {QStringLiteral("invalid_credentials"), R::invalidCredentials},
        {QStringLiteral("invalid"), R::invalidCredentials},
        {QStringLiteral("throttled"), R::throttled},
        {QStringLiteral("inactive"), R::inactive},
        {QStringLiteral("unverified"), R::unverified},
        {QStringLiteral("link_required"), R::linkRequired},
        {QStringLiteral("link_conflict"), R::linkConflict},
        {QStringLiteral("exists"), R::exists},
        {QStringLiteral("weak_password"), R::weakPassword},
        {QStringLiteral("invite_only"), R::inviteOnly},
        {QStringLiteral("expired"), R::expired},
        {QStringLiteral("token_invalid"), R::expired},
        {QStringLiteral("code_expired"), R::codeExpired},
        {QStringLiteral("invalid_code"), R::invalidCode},
        {QStringLiteral("unavailable"), R::unavailable},
        {QStringLiteral("reset_other_app"), R::resetOtherApp},
    };
    for (const auto &[w, reason] : words) {
        if (w == word)
            return reason;
    }
    return std::nullopt;
}

VexarinAuthFailureReason reasonOfStatus(int status, const VexarinFieldErrors &fieldErrors)
{
    using R = VexarinAuthFailureReason;
    if (status == 422 && !fieldErrors.isEmpty())
        return R::validation;
    switch (status) {
    case 401: return R::invalidCredentials;
    case 410: return R::expired;
    case 426: return R::upgradeRequired;
    case 429: return R::throttled;
    case 503: return R::unavailable;
    default: return status >= 500 ? R::server : R::unknown;
    }
}

// A text element, or a map standing for its "name".
std::optional<QString> nameOf(const Json &value)
{
    return nonBlank(value.is_object() ? json::member(value, "name") : value);
}

VexarinAuthOutcomePtr termsRequired(const Json &d, const std::optional<QString> &message)
{
    const auto token = nonBlank(json::member(d, "continue_token"));
    if (!token)
        return nullptr;
    VexarinAuthTermsRequired o;
    o.continueToken = *token;
    o.product = nameOf(json::member(d, "product"));
    const Json &others = json::member(d, "other_products");
    const Json &list = others.is_array() ? others : json::member(d, "products");
    if (list.is_array()) {
        for (const auto &element : list) {
            if (auto name = nameOf(element))
                o.otherProducts << *name;
        }
    }
    o.termsUrl = nonBlank(json::member(d, "terms_url"));
    o.privacyUrl = nonBlank(json::member(d, "privacy_url"));
    o.status = QStringLiteral("terms_required");
    o.message = message;
    return vexarinOutcome(std::move(o));
}

VexarinAuthOutcomePtr twoFactorRequired(const Json &d, const std::optional<QString> &message)
{
    auto token = nonBlank(json::member(d, "challenge_token"));
    if (!token)
        token = nonBlank(json::member(d, "challenge"));
    if (!token)
        return nullptr;
    VexarinAuthTwoFactorRequired o;
    o.challengeToken = *token;
    const Json &channels = json::member(d, "channels");
    if (channels.is_array()) {
        for (const auto &element : channels) {
            if (!element.is_null())
                o.channels << json::textForm(element);
        }
    }
    if (o.channels.isEmpty())
        o.channels << QStringLiteral("totp");
    o.destination = nonBlank(json::member(d, "destination"));
    const Json &canResend = json::member(d, "can_resend");
    if (canResend.is_boolean())
        o.canResendGiven = canResend.get<bool>();
    o.status = QStringLiteral("two_factor_required");
    o.message = message;
    return vexarinOutcome(std::move(o));
}

} // namespace

VexarinAuthApi::VexarinAuthApi(VexarinApiClient &client, QString deviceName, std::shared_ptr<VexarinInstallId> installId,
                               QString site, QString authPath)
    : m_client(client)
    , m_deviceName(std::move(deviceName))
    , m_installId(std::move(installId))
    , m_base(joinBase(site, authPath))
{
}

QString VexarinAuthApi::joinBase(const QString &site, const QString &authPath)
{
    QString base = site;
    if (base.endsWith(u'/'))
        base.chop(1);
    QString path = authPath;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.isEmpty() ? base : base + u'/' + path;
}

VexarinAuthOutcomePtr VexarinAuthApi::outcomeOf(const Json &body, const VexarinApiException *error)
{
    using R = VexarinAuthFailureReason;
    if (error && error->failure != VexarinApiFailure::http) {
        VexarinAuthFailure f;
        f.reason = error->failure == VexarinApiFailure::offline ? R::offline
            : error->failure == VexarinApiFailure::timeout      ? R::timeout
                                                                : R::server;
        f.statusCode = error->statusCode;
        f.cause = std::make_exception_ptr(*error);
        return vexarinOutcome(std::move(f));
    }

    const Json &b = body.is_object() ? body : emptyObject();
    const Json &data = json::member(b, "data");
    const Json &d = data.is_object() ? data : emptyObject();
    std::optional<QString> word = nonBlank(json::member(b, "status"));
    if (!word && error)
        word = error->code;
    std::optional<QString> message = nonBlank(json::member(b, "message"));
    if (!message && error)
        message = error->message;

    auto failure = [&](R reason) -> VexarinAuthOutcomePtr {
        VexarinAuthFailure f;
        f.reason = reason;
        f.status = word;
        f.message = message;
        if (error) {
            f.statusCode = error->statusCode;
            f.cause = std::make_exception_ptr(*error);
            f.fieldErrors = error->fieldErrors;
        } else {
            f.fieldErrors = fieldErrorsOf(b);
        }
        const Json &inData = json::member(d, "retry_after");
        f.retryAfter = retrySeconds(inData.is_null() ? json::member(b, "retry_after") : inData);
        if (!f.retryAfter && error)
            f.retryAfter = error->retryAfter;
        if (const auto left = wholeNumber(json::member(d, "attempts_left")))
            f.attemptsLeft = std::max<qint64>(*left, 0);
        return vexarinOutcome(std::move(f));
    };

    if (word == u"terms_required") {
        auto o = termsRequired(d, message);
        return o ? o : failure(R::server);
    }
    if (word == u"two_factor_required") {
        auto o = twoFactorRequired(d, message);
        return o ? o : failure(R::server);
    }
    if (word == u"verify_email" || word == u"code_unsupported") {
        VexarinAuthVerifyEmail o;
        o.status = word;
        o.email = nonBlank(json::member(d, "email"));
        if (word == u"verify_email") {
            const Json &mode = json::member(d, "verification");
            o.mode = mode.is_string() && mode.get_ref<const std::string &>() == "code" ? QStringLiteral("code")
                                                                                        : QStringLiteral("link");
            o.verifyToken = nonBlank(json::member(d, "verify_token"));
            o.expiresIn = positiveSeconds(json::member(d, "expires_in"));
        }
        o.message = message;
        return vexarinOutcome(std::move(o));
    }
    if (word == u"passwordless") {
        VexarinAuthPasswordless o;
        o.status = word;
        o.message = message;
        o.email = nonBlank(json::member(d, "email"));
        return vexarinOutcome(std::move(o));
    }
    if (word) {
        if (const auto reason = reasonOfWord(*word))
            return failure(*reason);
    }
    if (error)
        return failure(reasonOfStatus(error->statusCode.value_or(0), error->fieldErrors));

    const QString status = word.value_or(QStringLiteral("ok"));
    if (const auto token = nonBlank(json::member(d, "token"))) {
        VexarinAuthSigned o;
        o.status = status;
        o.message = message;
        o.token = *token;
        o.expiresIn = positiveSeconds(json::member(d, "expires_in"));
        o.refreshToken = nonBlank(json::member(d, "refresh_token"));
        const Json &user = json::member(d, "user");
        if (user.is_object())
            o.user = user;
        return vexarinOutcome(std::move(o));
    }
    VexarinAuthDone o;
    o.status = status;
    o.message = message;
    o.data = d;
    return vexarinOutcome(std::move(o));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::call(QString path, Json body, bool auth)
{
    if (needsDeviceId(path) && m_installId) {
        auto pending = m_installId->get();
        const QString id = co_await pending;
        if (!id.isEmpty())
            body["device_id"] = json::str(id);
    }
    if (needsVerification(path))
        body["verification"] = "code";
    const QString target = url(path);
    VexarinBody payload = std::move(body);
    try {
        const Json answer = co_await m_client.post(target, std::move(payload), auth);
        co_return outcomeOf(answer);
    } catch (const VexarinApiException &e) {
        co_return outcomeOf(e.body, &e);
    }
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::login(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = json::str(email.trimmed());
    body["password"] = json::str(password);
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("login"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::registerAccount(QString name, QString email, QString password,
                                                                   bool acceptTerms)
{
    Json body = Json::object();
    body["name"] = json::str(name.trimmed());
    body["email"] = json::str(email.trimmed());
    body["password"] = json::str(password);
    body["password_confirmation"] = json::str(password);
    body["accept_terms"] = acceptTerms;
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("register"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::twoFactor(QString challengeToken, VexarinTwoFactorArgs args)
{
    Json body = Json::object();
    body["challenge_token"] = json::str(challengeToken);
    if (args.code)
        body["code"] = json::str(withoutWhiteSpace(*args.code));
    if (args.recoveryCode)
        body["recovery_code"] = json::str(args.recoveryCode->trimmed());
    if (args.resend)
        body["resend"] = true;
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("two-factor"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::acceptTerms(QString continueToken)
{
    Json body = Json::object();
    body["continue_token"] = json::str(continueToken);
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("accept-terms"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::verifyEmailCode(QString code, QString verifyToken)
{
    Json body = Json::object();
    body["verify_token"] = json::str(verifyToken);
    body["code"] = json::str(withoutWhiteSpace(code));
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("verify-email/code"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::verifyEmailSend(QString verifyToken)
{
    Json body = Json::object();
    body["verify_token"] = json::str(verifyToken);
    co_return co_await call(QStringLiteral("verify-email/send"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::resendVerification(QString email)
{
    Json body = Json::object();
    body["email"] = json::str(email.trimmed());
    co_return co_await call(QStringLiteral("resend-verification"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::forgot(QString email)
{
    Json body = Json::object();
    body["email"] = json::str(email.trimmed());
    co_return co_await call(QStringLiteral("forgot"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::reset(QString email, QString password, QString resetToken)
{
    Json body = Json::object();
    body["token"] = json::str(resetToken);
    body["email"] = json::str(email.trimmed());
    body["password"] = json::str(password);
    body["password_confirmation"] = json::str(password);
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("reset"), std::move(body));
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::setPassword(std::optional<QString> currentPassword, QString password)
{
    Json body = Json::object();
    if (currentPassword)
        body["current_password"] = json::str(*currentPassword);
    body["password"] = json::str(password);
    body["password_confirmation"] = json::str(password);
    co_return co_await call(QStringLiteral("password"), std::move(body), true);
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::setPasswordLink()
{
    co_return co_await call(QStringLiteral("set-password-link"), Json::object(), true);
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::deleteAccount(bool paidProductsConfirmed,
                                                                 std::optional<QString> password)
{
    Json body = Json::object();
    if (password && !password->isEmpty())
        body["password"] = json::str(*password);
    body["confirm"] = true;
    if (paidProductsConfirmed)
        body["paid_products_confirmed"] = true;
    co_return co_await call(QStringLiteral("delete-account"), std::move(body), true);
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::socialNonce()
{
    co_return co_await call(QStringLiteral("social/nonce"), Json::object());
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinAuthApi::apple(std::optional<QString> authorizationCode, QString identityToken,
                                                         std::optional<QString> fullName, QString rawNonce)
{
    Json body = Json::object();
    body["identity_token"] = json::str(identityToken);
    body["authorization_code"] = authorizationCode ? Json(json::str(*authorizationCode)) : Json();
    body["raw_nonce"] = json::str(rawNonce);
    if (fullName && !fullName->trimmed().isEmpty())
        body["name"] = json::str(fullName->trimmed());
    body["device_name"] = json::str(m_deviceName);
    co_return co_await call(QStringLiteral("social/apple"), std::move(body));
}

std::optional<QString> VexarinAuthApi::nonceOf(const VexarinAuthOutcomePtr &outcome)
{
    const auto *done = outcome ? outcome->as<VexarinAuthDone>() : nullptr;
    if (!done)
        return std::nullopt;
    const Json &nonce = json::member(done->data, "nonce");
    if (!nonce.is_string() || nonce.get_ref<const std::string &>().empty())
        return std::nullopt;
    return json::qs(nonce.get_ref<const std::string &>());
}

QCoro::Task<VexarinAuthServerConfig> VexarinAuthApi::config()
{
    const QString target = url(QStringLiteral("config"));
    VexarinQuery query;
    const Json body = co_await m_client.get(target, std::move(query), false);
    const Json &data = json::member(body, "data");
    if (data.is_object())
        co_return VexarinAuthServerConfig::fromJson(data);
    co_return VexarinAuthServerConfig::fromJson(body.is_object() ? body : emptyObject());
}

QCoro::Task<VexarinRefreshResult> VexarinAuthApi::refreshResult(VexarinCredentialPtr credential)
{
    if (!credential)
        throw std::invalid_argument("refreshResult needs a credential");
    const QString target = url(QStringLiteral("refresh"));
    Json body = Json::object();
    if (credential->refreshToken)
        body["refresh_token"] = json::str(*credential->refreshToken);
    body["device_name"] = json::str(m_deviceName);
    VexarinCall call {.body = std::move(body), .auth = false};
    // The expired credential goes only where the session's own would go.
    if (m_client.isTrusted(m_client.resolve(target)))
        call.headers.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + credential->accessToken});
    try {
        const Json answer = co_await m_client.json(QStringLiteral("POST"), target, std::move(call));
        const auto outcome = outcomeOf(answer);
        if (const auto *signedIn = outcome->as<VexarinAuthSigned>())
            co_return VexarinRefreshed {signedIn->toCredential(credential->accountId)};
        auto invalid = VexarinApiException::invalidResponse(0, QStringLiteral("the refresh answer holds no token"),
                                                            QStringLiteral("POST"), m_client.resolve(target));
        invalid.statusCode.reset();
        invalid.body = Json();
        co_return VexarinRefreshTransient {std::move(invalid)};
    } catch (const VexarinApiException &e) {
        if (e.statusCode == 401 || e.statusCode == 403)
            co_return VexarinRefreshRejected {e};
        co_return VexarinRefreshTransient {e};
    }
}

QCoro::Task<VexarinCredentialPtr> VexarinAuthApi::refresh(VexarinCredentialPtr credential)
{
    const VexarinRefreshResult result = co_await refreshResult(std::move(credential));
    if (const auto *r = std::get_if<VexarinRefreshed>(&result))
        co_return r->credential;
    if (std::holds_alternative<VexarinRefreshRejected>(result))
        co_return VexarinCredentialPtr();
    throw std::get<VexarinRefreshTransient>(result).error;
}

QCoro::Task<> VexarinAuthApi::logout(VexarinCredentialPtr credential)
{
    Json body = Json::object();
    if (credential && credential->refreshToken && !credential->refreshToken->isEmpty())
        body["refresh_token"] = json::str(*credential->refreshToken);
    const QString target = url(QStringLiteral("logout"));
    VexarinBody payload = std::move(body);
    co_await m_client.post(target, std::move(payload), true, std::move(credential));
}
