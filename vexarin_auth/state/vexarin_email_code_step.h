#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/state/vexarin_clock.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class VexarinAuthController;

// How an e-mail code step ended.
enum class VexarinEmailCodeEnd { expired, alreadyVerified };

// The rules of confirming an e-mail address with a mailed 6-digit code; the verification screen
// only shows them. Made for a "verify_email" outcome in code mode that carries a verify token,
// right after the service has sent a code, so the resend countdown starts at once.
//
// The step is running until one of: an end (the verify token ran out or was refused, or the
// address turned out to be confirmed already), or a switch to a mailed link (the service moved
// this verification to a link). A code that cannot succeed any more (expired, or no attempts left)
// locks the field until a new code was sent. Expiry and countdown run on the clock's monotonic
// time. changed() is emitted after every change of what the step shows, on each second of the
// countdown, and never after dispose().
class VexarinEmailCodeStep : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultCooldown {60};

    // clock: none takes the system clock.
    VexarinEmailCodeStep(VexarinAuthController &controller, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                         std::shared_ptr<VexarinClock> clock = {},
                         std::chrono::seconds cooldown = defaultCooldown, QObject *parent = nullptr);
    ~VexarinEmailCodeStep() override;

    const std::shared_ptr<const VexarinAuthVerifyEmail> &outcome() const { return m_outcome; }
    std::chrono::seconds cooldown() const { return m_cooldown; }
    // Whole seconds until a new code may be asked for.
    int secondsLeft() const { return m_secondsLeft; }
    bool switchedToLink() const { return m_switchedToLink; }
    bool locked() const { return m_locked; }
    bool resent() const { return m_resent; }
    const std::shared_ptr<const VexarinAuthFailure> &failure() const { return m_failure; }
    std::optional<VexarinEmailCodeEnd> end() const { return m_end; }
    bool disposed() const { return m_disposed; }

    // The verify token has run out (only when the outcome said how long it lasts).
    bool tokenExpired() const;
    bool canResend() const;
    // The outcome's address, else the one of the controller's last sign-in or registration.
    std::optional<QString> email() const;

    // Checks the code; gives the outcome, or null when the step refused to send it (over, switched
    // to a link, the controller busy, or the token found expired, which ends the step).
    QCoro::Task<VexarinAuthOutcomePtr> submit(QString code);
    // Asks for a new code when canResend() holds.
    QCoro::Task<> resend();
    // Ends the step: stops the countdown and every notification. Safe to call twice.
    void dispose();

signals:
    void changed();

private:
    void notify();
    void startCountdown(std::chrono::seconds duration);
    bool endIfExpired();
    bool endsTheStep(const VexarinAuthFailure &failure) const;

    QPointer<VexarinAuthController> m_controller;
    std::shared_ptr<const VexarinAuthVerifyEmail> m_outcome;
    std::shared_ptr<VexarinClock> m_clock;
    std::chrono::seconds m_cooldown;
    std::optional<VexarinClock::Duration> m_expiresAt;
    int m_secondsLeft = 0;
    bool m_switchedToLink = false;
    bool m_locked = false;
    bool m_resent = false;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    std::optional<VexarinEmailCodeEnd> m_end;
    bool m_disposed = false;
    // Last member: stopped before the clock it runs on can go.
    std::unique_ptr<VexarinClock::Ticker> m_countdown;
};
