#include "vexarin_ai/api/assistant_errors.h"

#include <algorithm>

namespace lumaroq {

namespace {

std::optional<QString> nonBlankText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString t = json::qs(value.get_ref<const std::string &>()).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// The body's "error" object, or null when the body has none.
const Json &errorObject(const VexarinApiException &failure)
{
    static const Json none;
    const Json &error = json::member(failure.body, "error");
    return error.is_object() ? error : none;
}

std::optional<VexarinApiException> serviceFailure(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const VexarinApiException *>(&error))
        return AssistantErrors::normalize(*failure);
    return std::nullopt;
}

std::optional<VexarinApiException> serviceFailure(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const VexarinApiException &failure) {
        return AssistantErrors::normalize(failure);
    } catch (...) {
    }
    return std::nullopt;
}

bool hasCode(const VexarinApiException &failure, QStringView code)
{
    return failure.code && *failure.code == code;
}

bool statusWithoutCode(const VexarinApiException &failure, int status)
{
    return failure.statusCode == status && !failure.code;
}

bool freeLimit(const VexarinApiException &f)
{
    return hasCode(f, u"free_limit_reached");
}

std::optional<QString> scope(const VexarinApiException &f)
{
    const Json &value = json::member(errorObject(f), "scope");
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        return std::nullopt;
    return json::qs(value.get_ref<const std::string &>());
}

bool insufficientBalance(const VexarinApiException &f)
{
    return !freeLimit(f) && (hasCode(f, u"insufficient_balance") || f.statusCode == 402);
}

bool nothingToUndo(const VexarinApiException &f)
{
    return hasCode(f, u"nothing_to_undo");
}

bool conversationBusy(const VexarinApiException &f)
{
    return hasCode(f, u"conversation_busy");
}

bool approvalClosed(const VexarinApiException &f)
{
    return hasCode(f, u"approval_closed") || statusWithoutCode(f, 409);
}

bool modelNoVision(const VexarinApiException &f)
{
    return hasCode(f, u"model_no_vision");
}

bool transcriptionUnavailable(const VexarinApiException &f)
{
    return hasCode(f, u"transcription_unavailable") || statusWithoutCode(f, 503);
}

template<typename Error>
bool classify(const Error &error, bool (*predicate)(const VexarinApiException &))
{
    const auto failure = serviceFailure(error);
    return failure && predicate(*failure);
}

} // namespace

VexarinApiException AssistantErrors::normalize(const VexarinApiException &failure)
{
    const Json &error = errorObject(failure);
    if (!error.is_object())
        return failure;

    VexarinApiException normalized = failure;
    for (const auto &[field, texts] : vexarinFieldErrorsOf(json::member(error, "errors"))) {
        auto it = std::find_if(normalized.fieldErrors.begin(), normalized.fieldErrors.end(),
                               [&field](const auto &entry) { return entry.first == field; });
        if (it != normalized.fieldErrors.end())
            it->second = texts;
        else
            normalized.fieldErrors.append({field, texts});
    }
    if (auto code = nonBlankText(json::member(error, "code")))
        normalized.code = code;
    if (auto message = nonBlankText(json::member(error, "message")))
        normalized.message = message;
    return normalized;
}

VexarinApiException AssistantErrors::fromResponse(const VexarinResponse &response, const QUrl &uri)
{
    VexarinApiException failure;
    failure.failure = VexarinApiFailure::http;
    failure.statusCode = response.statusCode;
    failure.body = response.decoded();
    failure.method = QStringLiteral("POST");
    failure.uri = uri;
    failure.retryAfter = parseRetryAfter(response.header(QStringLiteral("retry-after")));
    return normalize(failure);
}

bool AssistantErrors::isFreeLimitReached(const std::exception &error) { return classify(error, freeLimit); }
bool AssistantErrors::isFreeLimitReached(const std::exception_ptr &error) { return classify(error, freeLimit); }

std::optional<QString> AssistantErrors::freeLimitScope(const std::exception &error)
{
    const auto failure = serviceFailure(error);
    return failure ? scope(*failure) : std::nullopt;
}

std::optional<QString> AssistantErrors::freeLimitScope(const std::exception_ptr &error)
{
    const auto failure = serviceFailure(error);
    return failure ? scope(*failure) : std::nullopt;
}

bool AssistantErrors::isInsufficientBalance(const std::exception &error) { return classify(error, insufficientBalance); }
bool AssistantErrors::isInsufficientBalance(const std::exception_ptr &error) { return classify(error, insufficientBalance); }
bool AssistantErrors::isNothingToUndo(const std::exception &error) { return classify(error, nothingToUndo); }
bool AssistantErrors::isNothingToUndo(const std::exception_ptr &error) { return classify(error, nothingToUndo); }
bool AssistantErrors::isConversationBusy(const std::exception &error) { return classify(error, conversationBusy); }
bool AssistantErrors::isConversationBusy(const std::exception_ptr &error) { return classify(error, conversationBusy); }
bool AssistantErrors::isApprovalClosed(const std::exception &error) { return classify(error, approvalClosed); }
bool AssistantErrors::isApprovalClosed(const std::exception_ptr &error) { return classify(error, approvalClosed); }
bool AssistantErrors::isModelNoVision(const std::exception &error) { return classify(error, modelNoVision); }
bool AssistantErrors::isModelNoVision(const std::exception_ptr &error) { return classify(error, modelNoVision); }
bool AssistantErrors::isTranscriptionUnavailable(const std::exception &error)
{
    return classify(error, transcriptionUnavailable);
}
bool AssistantErrors::isTranscriptionUnavailable(const std::exception_ptr &error)
{
    return classify(error, transcriptionUnavailable);
}

} // namespace lumaroq
