#include "vexarin_kit/api/vexarin_api_exception.h"

namespace {

// A text member that is not blank after trimming, trimmed.
std::optional<QString> nonBlankText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString t = json::qs(value.get_ref<const std::string &>()).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

VexarinFieldErrors vexarinFieldErrorsOf(const Json &errors)
{
    VexarinFieldErrors fields;
    if (!errors.is_object())
        return fields;
    for (const auto &[key, value] : errors.items()) {
        QStringList texts;
        if (value.is_array()) {
            for (const auto &element : value)
                texts << json::textForm(element);
        } else if (!value.is_null()) {
            texts << json::textForm(value);
        }
        fields.append({json::qs(key), texts});
    }
    return fields;
}

QString toString(VexarinApiFailure failure)
{
    switch (failure) {
    case VexarinApiFailure::offline:
        return QStringLiteral("offline");
    case VexarinApiFailure::timeout:
        return QStringLiteral("timeout");
    case VexarinApiFailure::http:
        return QStringLiteral("http");
    case VexarinApiFailure::invalidResponse:
        return QStringLiteral("invalidResponse");
    }
    return {};
}

QStringList VexarinApiException::fieldError(const QString &field) const
{
    for (const auto &[name, texts] : fieldErrors) {
        if (name == field)
            return texts;
    }
    return {};
}

QString VexarinApiException::toString() const
{
    QString s = QStringLiteral("VexarinApiException(");
    s += statusCode ? QString::number(*statusCode) : ::toString(failure);
    s += u' ' + method + u' ' + uri.path() + u')';
    const QString detail = message ? *message : code ? *code : causeText;
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

const char *VexarinApiException::what() const noexcept
{
    m_what = toString().toStdString();
    return m_what.c_str();
}

std::optional<std::chrono::seconds> parseRetryAfter(const QString &header)
{
    const QString t = header.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!(t[i].isDigit() && t[i].unicode() < 128) && !(i == 0 && t[i] == u'+'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 seconds = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

VexarinApiException VexarinApiException::fromResponse(const VexarinResponse &response, const QString &method,
                                                      const QUrl &uri)
{
    VexarinApiException e;
    e.failure = VexarinApiFailure::http;
    e.statusCode = response.statusCode;
    e.body = response.decoded();
    e.method = method;
    e.uri = uri;
    e.retryAfter = parseRetryAfter(response.header(QStringLiteral("retry-after")));

    const Json &b = e.body.is_object() ? e.body : Json();
    e.fieldErrors = vexarinFieldErrorsOf(json::member(b, "errors"));
    for (const char *key : {"code", "error_code", "error"}) {
        if (auto c = nonBlankText(json::member(b, key))) {
            e.code = c;
            break;
        }
    }
    e.message = nonBlankText(json::member(b, "message"));
    if (!e.message && !json::member(b, "error").is_string())
        e.message = nonBlankText(json::member(b, "error_description"));
    return e;
}

VexarinApiException VexarinApiException::network(VexarinApiFailure failure, const QString &method, const QUrl &uri,
                                                  std::exception_ptr cause, QString causeText)
{
    VexarinApiException e;
    e.failure = failure;
    e.method = method;
    e.uri = uri;
    e.cause = std::move(cause);
    e.causeText = std::move(causeText);
    return e;
}

VexarinApiException VexarinApiException::invalidResponse(int statusCode, const QString &text, const QString &method,
                                                         const QUrl &uri)
{
    VexarinApiException e;
    e.failure = VexarinApiFailure::invalidResponse;
    e.statusCode = statusCode;
    e.body = text.toStdString();
    e.method = method;
    e.uri = uri;
    return e;
}
