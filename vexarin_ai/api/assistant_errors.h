#pragma once

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_transport.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace lumaroq {

// Reads the assistant service's error body ({"error": {"code", "message", "errors", …}}) into the
// failure, and classifies failures for the views. The predicates take whatever a caller caught;
// anything that is not a service failure answers false (none for the scope).
class AssistantErrors {
public:
    AssistantErrors() = delete;

    // The failure with code, message and field errors taken from the body's "error" object where it
    // has them; unchanged when there is no such object. Doing it twice changes nothing more.
    static VexarinApiException normalize(const VexarinApiException &failure);
    // The failure of a refused streamed request (always a POST).
    static VexarinApiException fromResponse(const VexarinResponse &response, const QUrl &uri);

    static bool isFreeLimitReached(const std::exception &error);
    static bool isFreeLimitReached(const std::exception_ptr &error);
    // Which free allowance ran out, exactly as the service wrote it; it does not look at the code.
    static std::optional<QString> freeLimitScope(const std::exception &error);
    static std::optional<QString> freeLimitScope(const std::exception_ptr &error);
    // A free-limit refusal is never also a balance problem, even when it comes as a 402.
    static bool isInsufficientBalance(const std::exception &error);
    static bool isInsufficientBalance(const std::exception_ptr &error);
    static bool isNothingToUndo(const std::exception &error);
    static bool isNothingToUndo(const std::exception_ptr &error);
    static bool isConversationBusy(const std::exception &error);
    static bool isConversationBusy(const std::exception_ptr &error);
    // Also a 409 without any code: another code (terms, for one) means something else.
    static bool isApprovalClosed(const std::exception &error);
    static bool isApprovalClosed(const std::exception_ptr &error);
    static bool isModelNoVision(const std::exception &error);
    static bool isModelNoVision(const std::exception_ptr &error);
    // Also a 503 without any code.
    static bool isTranscriptionUnavailable(const std::exception &error);
    static bool isTranscriptionUnavailable(const std::exception_ptr &error);
};

} // namespace lumaroq
