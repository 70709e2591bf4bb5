#include "vexarin_auth/state/vexarin_email_code_step.h"

#include "vexarin_auth/state/vexarin_auth_controller.h"

namespace {

bool isAlreadyVerified(const VexarinAuthOutcome &outcome)
{
    return outcome.as<VexarinAuthDone>() && outcome.status == QStringLiteral("already_verified");
}

} // namespace

VexarinEmailCodeStep::VexarinEmailCodeStep(VexarinAuthController &controller,
                                           std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                                           std::shared_ptr<VexarinClock> clock, std::chrono::seconds cooldown,
                                           QObject *parent)
    : QObject(parent), m_controller(&controller), m_outcome(std::move(outcome)),
      m_clock(VexarinClock::orSystem(std::move(clock))), m_cooldown(cooldown)
{
    if (m_outcome && m_outcome->expiresIn)
        m_expiresAt = m_clock->now() + std::chrono::duration_cast<VexarinClock::Duration>(*m_outcome->expiresIn);
    // The service has just sent a code.
    startCountdown(m_cooldown);
}

VexarinEmailCodeStep::~VexarinEmailCodeStep()
{
    dispose();
}

bool VexarinEmailCodeStep::tokenExpired() const
{
    return m_expiresAt && m_clock->now() >= *m_expiresAt;
}

bool VexarinEmailCodeStep::canResend() const
{
    return m_secondsLeft <= 0 && !m_end && !m_switchedToLink && m_controller && !m_controller->busy();
}

std::optional<QString> VexarinEmailCodeStep::email() const
{
    if (m_outcome && m_outcome->email && !m_outcome->email->isEmpty())
        return m_outcome->email;
    if (m_controller && m_controller->lastEmail() && !m_controller->lastEmail()->isEmpty())
        return m_controller->lastEmail();
    return std::nullopt;
}

void VexarinEmailCodeStep::notify()
{
    if (!m_disposed)
        emit changed();
}

void VexarinEmailCodeStep::startCountdown(std::chrono::seconds duration)
{
    m_countdown.reset();
    m_secondsLeft = static_cast<int>(duration.count());
    if (m_secondsLeft <= 0)
        return;
    m_countdown = m_clock->every(std::chrono::seconds(1), [this] {
        --m_secondsLeft;
        if (m_secondsLeft <= 0)
            m_countdown.reset();
        notify();
    });
}

bool VexarinEmailCodeStep::endIfExpired()
{
    if (!tokenExpired())
        return false;
    m_end = VexarinEmailCodeEnd::expired;
    notify();
    return true;
}

bool VexarinEmailCodeStep::endsTheStep(const VexarinAuthFailure &failure) const
{
    return failure.statusCode == 401 || failure.reason == VexarinAuthFailureReason::expired;
}

QCoro::Task<VexarinAuthOutcomePtr> VexarinEmailCodeStep::submit(QString code)
{
    if (m_disposed || m_end || m_switchedToLink || !m_controller || m_controller->busy() || !m_outcome
        || !m_outcome->verifyToken)
        co_return VexarinAuthOutcomePtr {};
    if (endIfExpired())
        co_return VexarinAuthOutcomePtr {};
    QPointer<VexarinEmailCodeStep> self(this);
    const QString token = *m_outcome->verifyToken;
    VexarinAuthOutcomePtr outcome = co_await m_controller->verifyEmailCode(code, token);
    if (!self || m_disposed || !outcome)
        co_return outcome;

    m_resent = false;
    if (isAlreadyVerified(*outcome)) {
        m_end = VexarinEmailCodeEnd::alreadyVerified;
    } else if (auto failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome)) {
        if (endsTheStep(*failure)) {
            m_end = VexarinEmailCodeEnd::expired;
        } else {
            using R = VexarinAuthFailureReason;
            m_locked = failure->reason == R::codeExpired
                || (failure->reason == R::invalidCode && failure->attemptsLeft == 0);
            m_failure = std::move(failure);
        }
    } else if (outcome->as<VexarinAuthDone>() || outcome->as<VexarinAuthPasswordless>()) {
        // A plain success here means nothing the step knows of.
        VexarinAuthFailure unknown;
        unknown.reason = VexarinAuthFailureReason::unknown;
        m_failure = vexarinOutcome(std::move(unknown));
    } else if (outcome->as<VexarinAuthVerifyEmail>()) {
        m_failure.reset();
        m_switchedToLink = true;
    } else {
        // Signed in, two-factor or terms: the screen hands it on.
        m_failure.reset();
    }
    notify();
    co_return outcome;
}

QCoro::Task<> VexarinEmailCodeStep::resend()
{
    if (!canResend() || m_disposed || !m_outcome || !m_outcome->verifyToken)
        co_return;
    if (endIfExpired())
        co_return;
    QPointer<VexarinEmailCodeStep> self(this);
    const QString token = *m_outcome->verifyToken;
    const VexarinAuthOutcomePtr outcome = co_await m_controller->sendVerificationCode(token);
    if (!self || m_disposed || !outcome)
        co_return;

    if (isAlreadyVerified(*outcome)) {
        m_end = VexarinEmailCodeEnd::alreadyVerified;
    } else if (const auto *done = outcome->as<VexarinAuthDone>()) {
        if (json::member(done->data, "verification") == "link") {
            m_failure.reset();
            m_switchedToLink = true;
        } else {
            m_failure.reset();
            m_locked = false;
            m_resent = true;
            startCountdown(m_cooldown);
        }
    } else if (outcome->as<VexarinAuthVerifyEmail>()) {
        m_failure.reset();
        m_switchedToLink = true;
    } else if (auto failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome)) {
        if (endsTheStep(*failure)) {
            m_end = VexarinEmailCodeEnd::expired;
        } else {
            m_resent = false;
            if (failure->reason == VexarinAuthFailureReason::throttled)
                startCountdown(failure->retryAfter.value_or(m_cooldown));
            m_failure = std::move(failure);
        }
    }
    notify();
}

void VexarinEmailCodeStep::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_countdown.reset();
}
