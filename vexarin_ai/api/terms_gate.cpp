#include "vexarin_ai/api/terms_gate.h"

namespace lumaroq {

namespace {

std::optional<QString> nonBlank(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString t = json::qs(value.get_ref<const std::string &>()).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

std::optional<AssistantTermsRequired> AssistantTermsRequired::of(const VexarinApiException &failure)
{
    if (failure.statusCode != 409)
        return std::nullopt;
    const Json &error = json::member(failure.body, "error");
    if (!error.is_object() || json::member(error, "code") != Json("terms_required"))
        return std::nullopt;
    const auto token = nonBlank(json::member(error, "continue_token"));
    if (!token)
        return std::nullopt;
    return AssistantTermsRequired {*token, nonBlank(json::member(error, "terms_url")),
                                   nonBlank(json::member(error, "terms_version"))};
}

TermsGate::TermsGate(Prompt prompt)
    : m_prompt(std::move(prompt))
{
}

QCoro::Task<bool> TermsGate::resolve(AssistantTermsRequired requirement)
{
    if (m_pending) {
        // The page already shown covers this requirement too.
        const VexarinSharedFuture<bool> outcome = m_pending->second;
        co_return co_await outcome;
    }
    const quint64 serial = ++m_serial;
    const auto outcome = VexarinSharedFuture<bool>::start(run(std::move(requirement), serial));
    if (!outcome.isDone())
        m_pending.emplace(serial, outcome);
    co_return co_await outcome;
}

QCoro::Task<bool> TermsGate::run(AssistantTermsRequired requirement, quint64 serial)
{
    bool accepted = false;
    try {
        accepted = co_await m_prompt(std::move(requirement));
    } catch (...) {
        accepted = false; // a failed prompt counts as a refusal
    }
    if (m_pending && m_pending->first == serial)
        m_pending.reset();
    co_return accepted;
}

QCoro::Task<bool> termsAccepted(TermsGate &gate, VexarinCredentialSource &source, VexarinApiException failure,
                                VexarinCredentialPtr attempted)
{
    const auto requirement = AssistantTermsRequired::of(failure);
    if (!requirement)
        co_return false;
    const auto current = source.credential();
    if (!current || !attempted)
        co_return false;
    if (current != attempted)
        co_return true;
    if (!co_await gate.resolve(*requirement))
        co_return false;
    const auto after = source.credential();
    co_return after && after != attempted;
}

} // namespace lumaroq
