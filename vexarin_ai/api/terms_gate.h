#pragma once

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_credential_source.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

// What the service asks for when it refuses a request until changed terms are accepted.
struct AssistantTermsRequired {
    QString continueToken; // never blank
    std::optional<QString> termsUrl;
    std::optional<QString> termsVersion;

    // None when the failure is not a terms refusal.
    static std::optional<AssistantTermsRequired> of(const VexarinApiException &failure);
    QString toString() const
    {
        return QStringLiteral("AssistantTermsRequired(version: %1)").arg(termsVersion.value_or(QStringLiteral("null")));
    }
};

// Shows the terms page once for every request refused while it is open, and tells each whether
// the user accepted.
class TermsGate {
public:
    // Shows the page for a requirement; true when the user accepted.
    using Prompt = std::function<QCoro::Task<bool>(AssistantTermsRequired)>;

    explicit TermsGate(Prompt prompt);

    QCoro::Task<bool> resolve(AssistantTermsRequired requirement);

private:
    QCoro::Task<bool> run(AssistantTermsRequired requirement, quint64 serial);

    Prompt m_prompt;
    std::optional<std::pair<quint64, VexarinSharedFuture<bool>>> m_pending; // the page shown now
    quint64 m_serial = 0;
};

// Whether a request refused with `failure` may be sent once more: true when the failure is a terms
// refusal and either the credential has changed since the attempt (another prompt, a refresh or a
// new sign-in replaced it) or the user has now accepted and acceptance replaced the credential.
QCoro::Task<bool> termsAccepted(TermsGate &gate, VexarinCredentialSource &source, VexarinApiException failure,
                                VexarinCredentialPtr attempted);

} // namespace lumaroq
