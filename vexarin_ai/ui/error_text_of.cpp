#include "vexarin_ai/ui/error_text_of.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/l10n/app_localizations.h"

namespace lumaroq {

QString errorTextOf(const AppLocalizations &l10n, const std::exception &error)
{
    const AppStrings &s = l10n.strings;
    if (const auto *rejected = dynamic_cast<const AttachmentRejected *>(&error))
        return rejected->problem() == AttachmentProblem::tooLarge ? s.attachTooLarge() : s.attachNotImage();
    // Only the service's own code: a 409 without one also counts as a closed approval for the
    // approval card, but from a rename or a create it is an ordinary conflict.
    if (const auto *failure = dynamic_cast<const VexarinApiException *>(&error);
        failure && AssistantErrors::normalize(*failure).code == QStringLiteral("approval_closed"))
        return s.approvalClosed();
    if (AssistantErrors::isConversationBusy(error))
        return s.conversationBusy();
    if (AssistantErrors::isNothingToUndo(error))
        return s.nothingToUndo();
    if (AssistantErrors::isFreeLimitReached(error))
        return s.freeLimit(AssistantErrors::freeLimitScope(error));
    const VexarinErrorText words = l10n.auth ? l10n.auth->errorText() : VexarinErrorText::english();
    return words.of(error);
}

QString errorTextOf(const AppLocalizations &l10n, const std::exception_ptr &error)
{
    if (!error)
        return (l10n.auth ? l10n.auth->errorText() : VexarinErrorText::english()).unknown;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorTextOf(l10n, e);
    } catch (...) {
        return (l10n.auth ? l10n.auth->errorText() : VexarinErrorText::english()).of(error);
    }
}

} // namespace lumaroq
