#include "vexarin_ai/ui/error_text_of.h"

#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_kit/api/vexarin_api_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumaroq;

namespace {

VexarinApiException serviceFailure(int status, const char *body)
{
    return VexarinApiException::fromResponse(VexarinResponse{status, {}, QByteArray(body)}, QStringLiteral("POST"),
                                             QUrl(QStringLiteral("https://service.example/api/assistant/x")));
}

} // namespace

TEST(ErrorTextOfTest, TheFirstMatchingRuleWordsTheFailure)
{
    const AppLocalizations en = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    struct Case {
        const char *why;
        std::exception_ptr error;
        const char *expected;
    };
    const Case cases[] = {
        {"an attachment too large", std::make_exception_ptr(AttachmentRejected(AttachmentProblem::tooLarge)),
         "Images can be at most 5 MB."},
        {"an attachment that is no image", std::make_exception_ptr(AttachmentRejected(AttachmentProblem::notImage)),
         "Only images can be attached (JPG, PNG, WebP, GIF)."},
        {"a closed approval", std::make_exception_ptr(serviceFailure(409, R"({"error": {"code": "approval_closed"}})")),
         "This approval is no longer open. The task has been updated."},
        {"a 409 without a code, from a rename or a create too, is a conflict",
         std::make_exception_ptr(serviceFailure(409, "{}")), "This item was changed elsewhere. Refresh and try again."},
        {"a 409 with an error object but no code", std::make_exception_ptr(serviceFailure(409, R"({"error": {}})")),
         "This item was changed elsewhere. Refresh and try again."},
        {"a busy conversation",
         std::make_exception_ptr(serviceFailure(409, R"({"error": {"code": "conversation_busy"}})")),
         "A reply is still being written. Try again when it is done."},
        {"nothing to undo", std::make_exception_ptr(serviceFailure(422, R"({"error": {"code": "nothing_to_undo"}})")),
         "There is nothing to undo."},
        {"a free limit without a scope is today's",
         std::make_exception_ptr(serviceFailure(402, R"({"error": {"code": "free_limit_reached"}})")),
         "Today's free allowance is used up."},
        {"the monthly free limit",
         std::make_exception_ptr(serviceFailure(402, R"({"error": {"code": "free_limit_reached", "scope": "monthly"}})")),
         "This month's free allowance is used up."},
        {"the stronger models' limit",
         std::make_exception_ptr(serviceFailure(402, R"({"error": {"code": "free_limit_reached", "scope": "stronger"}})")),
         "You've used this month's stronger-model tries."},
        {"another service failure takes the kit's wording",
         std::make_exception_ptr(VexarinApiException::network(VexarinApiFailure::offline, QStringLiteral("GET"),
                                                              QUrl(QStringLiteral("https://service.example/")), {}, {})),
         "Could not reach the server. Check your connection."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(errorTextOf(en, c.error), QString::fromUtf8(c.expected));
    }
    // Anything else is the kit's text for an unknown failure, in the user's language.
    const VexarinErrorText kit = en.auth->errorText();
    EXPECT_EQ(errorTextOf(en, std::runtime_error("boom")), kit.of(std::runtime_error("boom")));
    EXPECT_EQ(errorTextOf(en, std::exception_ptr()), kit.unknown);

    const AppLocalizations de = AppLocalizations::forLocale(QLocale(QStringLiteral("de")));
    EXPECT_EQ(errorTextOf(de, AttachmentRejected(AttachmentProblem::tooLarge)), de.strings.attachTooLarge());
    EXPECT_NE(de.strings.attachTooLarge(), en.strings.attachTooLarge());
}
