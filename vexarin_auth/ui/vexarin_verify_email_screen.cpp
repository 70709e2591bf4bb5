#include "vexarin_auth/ui/vexarin_verify_email_screen.h"

#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/state/vexarin_email_code_step.h"
#include "vexarin_auth/ui/vexarin_auth_button.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int codeLength = 6;

// Digits only, at most six: whatever else arrives (a pasted "123 456" or "12-34-56") is dropped and
// its digits are kept, so that a pasted code fills the field as a typed one would.
class CodeValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int cursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c >= u'0' && c <= u'9' && digits.size() < codeLength) {
                digits.append(c);
                if (i < pos)
                    ++cursor;
            }
        }
        input = digits;
        pos = std::min<int>(cursor, digits.size());
        return Acceptable;
    }
};

// The page of a verification by mailed link: the link can be mailed again after a cooldown, and
// the way back leads to the sign-in page.
class VerifyLinkView : public VexarinAuthPage {
public:
    VerifyLinkView(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                   std::chrono::seconds cooldown, bool followsCodeStep, std::shared_ptr<VexarinClock> clock)
        : VexarinAuthPage(scope, scope.texts().verifyEmailTitle(), std::nullopt, false), m_scope(scope),
          m_outcome(std::move(outcome)), m_cooldown(cooldown), m_clock(std::move(clock))
    {
        setObjectName(QStringLiteral("vexarin-auth-verify-link"));
        const VexarinAuthLocalizations &texts = scope.texts();
        m_body = new VexarinAuthMessage(QString(), false);
        m_body->setObjectName(QStringLiteral("vexarin-auth-verify-link-body"));
        addContent(m_body);
        m_status = new VexarinAuthMessage;
        m_status->setObjectName(QStringLiteral("vexarin-auth-verify-link-status"));
        m_status->setVisible(false);
        addContent(m_status);
        m_email = vexarinEmailField(texts, QStringLiteral("vexarin-auth-verify-email"));
        m_email->setTextInputAction(VexarinAuthField::Action::done);
        m_email->setOnSubmitted([this] { send(); });
        addContent(m_email);

        m_resend = new VexarinAuthButton(texts.resendVerification(), VexarinAuthButton::Kind::outlined);
        m_resend->setObjectName(QStringLiteral("vexarin-auth-resend-verification"));
        addContent(m_resend);
        connect(m_resend, &QPushButton::clicked, this, [this] { send(); });
        m_back = vexarinAddBackToSignIn(this, texts.backToSignIn(), QStringLiteral("vexarin-auth-verify-back"));

        if (followsCodeStep) {
            // The service has just mailed the link in place of a code.
            m_sent = true;
            startCooldown(m_cooldown, false);
        }
        connect(&scope, &VexarinAuthScope::changed, this, [this] { rebuild(); });
        rebuild();
    }

    void send() { sendLink(); }

private:
    std::optional<QString> knownAddress() const
    {
        const auto &last = m_scope.controller().lastEmail();
        if (last && !last->isEmpty())
            return last;
        const auto &email = m_outcome->email;
        if (email && email->contains(u'@') && !email->contains(u'*'))
            return email;
        return std::nullopt;
    }

    void rebuild()
    {
        const VexarinAuthLocalizations &texts = m_scope.texts();
        const bool busy = m_scope.controller().busy();
        const std::optional<QString> known = knownAddress();
        // The body names the address as the service gave it, masked or not.
        const std::optional<QString> named = m_outcome->email && !m_outcome->email->isEmpty() ? m_outcome->email : known;
        m_body->setMessage(named ? texts.verifyEmailBodyTo(*named) : texts.verifyEmailBody(), false);
        if (m_failure)
            vexarinShowBanner(m_status, vexarinFailureText(texts, m_failure, m_scope.productName()).value_or(QString()), true);
        else
            vexarinShowBanner(m_status, m_sent ? std::optional(texts.verificationResent()) : std::nullopt, false);
        m_email->setVisible(!known);
        m_resend->setText(m_secondsLeft < 1 ? texts.resendVerification() : texts.resendVerificationIn(m_secondsLeft));
        m_resend->setEnabled(!busy && m_secondsLeft <= 0);
        m_resend->updateGeometry();
    }

    QCoro::Task<> sendLink()
    {
        std::optional<QString> address = knownAddress();
        if (!address) {
            if (!m_email->validate())
                co_return;
            address = m_email->text();
        }
        QPointer<VerifyLinkView> self(this);
        const QString to = *address;
        const VexarinAuthOutcomePtr outcome = co_await m_scope.controller().resendVerification(to);
        if (!self || !outcome)
            co_return;
        if (auto failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome)) {
            const auto retryAfter = failure->retryAfter;
            m_failure = std::move(failure);
            m_sent = false;
            if (retryAfter)
                startCooldown(*retryAfter, true);
        } else {
            m_failure.reset();
            m_sent = true;
            startCooldown(m_cooldown, true);
        }
        rebuild();
    }

    void startCooldown(std::chrono::seconds duration, bool show)
    {
        m_ticker.reset();
        m_secondsLeft = static_cast<int>(duration.count());
        if (show)
            rebuild();
        if (m_secondsLeft <= 0)
            return;
        m_ticker = m_clock->every(std::chrono::seconds(1), [this] {
            --m_secondsLeft;
            if (m_secondsLeft <= 0)
                m_ticker.reset();
            rebuild();
        });
    }

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthVerifyEmail> m_outcome;
    std::chrono::seconds m_cooldown;
    std::shared_ptr<VexarinClock> m_clock;
    VexarinAuthMessage *m_body;
    VexarinAuthMessage *m_status;
    VexarinAuthField *m_email;
    VexarinAuthButton *m_resend;
    VexarinSubmitButton *m_back;
    int m_secondsLeft = 0;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    bool m_sent = false;
    // Last member: stopped before the clock it runs on can go.
    std::unique_ptr<VexarinClock::Ticker> m_ticker;
};

} // namespace

VexarinVerifyEmailScreen::VexarinVerifyEmailScreen(VexarinAuthScope &scope,
                                                   std::shared_ptr<const VexarinAuthVerifyEmail> outcome,
                                                   std::chrono::seconds resendCooldown,
                                                   std::shared_ptr<VexarinClock> clock, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_outcome(std::move(outcome)), m_cooldown(resendCooldown),
      m_clock(VexarinClock::orSystem(std::move(clock)))
{
    setObjectName(QStringLiteral("vexarin-auth-verify-email-screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_outcome)
        m_outcome = vexarinOutcome(VexarinAuthVerifyEmail {});
    if (m_outcome->mode == QStringLiteral("code") && m_outcome->verifyToken) {
        m_step = new VexarinEmailCodeStep(scope.controller(), m_outcome, m_clock, m_cooldown, this);
        connect(m_step, &VexarinEmailCodeStep::changed, this, &VexarinVerifyEmailScreen::onStep);
        buildCodePage();
        connect(&scope, &VexarinAuthScope::changed, this, &VexarinVerifyEmailScreen::rebuild);
        rebuild();
    } else {
        showLinkView(false);
    }
}

VexarinVerifyEmailScreen::~VexarinVerifyEmailScreen()
{
    // Stop listening before the step goes, so that its end is not acted on during the teardown.
    if (m_step) {
        m_step->disconnect(this);
        m_step->dispose();
    }
}

bool VexarinVerifyEmailScreen::linkMode() const
{
    return !m_code;
}

void VexarinVerifyEmailScreen::buildCodePage()
{
    const VexarinAuthLocalizations &texts = m_scope.texts();
    m_page = new VexarinAuthPage(m_scope, texts.verifyEmailTitle(), std::nullopt, false);
    m_page->setObjectName(QStringLiteral("vexarin-auth-verify-code"));
    layout()->addWidget(m_page);

    m_banner = new VexarinAuthMessage;
    m_banner->setVisible(false);
    m_page->addContent(m_banner);

    m_code = new VexarinAuthField(texts.verifyCodeField(), QStringLiteral("vexarin-auth-email-code"));
    QLineEdit *edit = m_code->edit();
    edit->setValidator(new CodeValidator(edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    edit->setAlignment(Qt::AlignHCenter);
    QFont big = m_scope.theme().text[VexarinTextTheme::HeadlineSmall].font.resolve(edit->font());
    big.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    edit->setFont(big);
    m_code->setAutofillHints({QStringLiteral("oneTimeCode")});
    m_code->setValidator([&texts](const QString &text) -> std::optional<QString> {
        if (text.size() != codeLength)
            return texts.verifyCodeSixDigits();
        return std::nullopt;
    });
    m_code->setTextInputAction(VexarinAuthField::Action::done);
    m_code->setOnSubmitted([this] { submit(); });
    connect(edit, &QLineEdit::textChanged, this, &VexarinVerifyEmailScreen::onChanged);
    m_page->addContent(m_code);

    m_submit = new VexarinSubmitButton(texts.verify(), QStringLiteral("vexarin-auth-submit"), [this] { submit(); });
    m_page->addContent(m_submit);

    m_resend = new VexarinAuthButton(texts.resendEmailCode(), VexarinAuthButton::Kind::outlined);
    m_resend->setObjectName(QStringLiteral("vexarin-auth-resend-code"));
    m_page->addContent(m_resend);
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });

    m_differentEmail = new VexarinAuthButton(texts.useDifferentEmail(), VexarinAuthButton::Kind::text);
    m_differentEmail->setObjectName(QStringLiteral("vexarin-auth-verify-different-email"));
    m_page->contentLayout()->addWidget(m_differentEmail, 0, Qt::AlignHCenter);
    connect(m_differentEmail, &QPushButton::clicked, this, [this] { vexarinBackToFirstPage(this); });
}

void VexarinVerifyEmailScreen::showLinkView(bool followsCodeStep)
{
    if (m_page && !m_code)
        return;
    if (m_page) {
        // The code page goes for good; its controls with it.
        disconnect(&m_scope, &VexarinAuthScope::changed, this, &VexarinVerifyEmailScreen::rebuild);
        m_page->hide();
        m_page->deleteLater();
        m_banner = nullptr;
        m_code = nullptr;
        m_submit = nullptr;
        m_resend = nullptr;
        m_differentEmail = nullptr;
    }
    m_page = new VerifyLinkView(m_scope, m_outcome, m_cooldown, followsCodeStep, m_clock);
    layout()->addWidget(m_page);
}

void VexarinVerifyEmailScreen::rebuild()
{
    if (!m_step || !m_code)
        return;
    const VexarinAuthLocalizations &texts = m_scope.texts();
    const bool busy = m_scope.controller().busy();
    const std::optional<QString> email = m_step->email();
    m_page->setSubtitle(email ? texts.verifyCodeBodyTo(*email) : texts.verifyCodeBody());

    if (m_step->failure())
        vexarinShowBanner(m_banner, vexarinFailureText(texts, m_step->failure(), m_scope.productName()), true);
    else
        vexarinShowBanner(m_banner, m_step->resent() ? std::optional(texts.emailCodeResent()) : std::nullopt, false);

    const bool locked = m_step->locked();
    m_code->edit()->setEnabled(!locked);
    m_submit->setBusy(busy);
    if (!busy)
        m_submit->setEnabled(!locked);
    const int left = m_step->secondsLeft();
    m_resend->setText(left < 1 ? texts.resendEmailCode() : texts.resendEmailCodeIn(left));
    m_resend->setEnabled(m_step->canResend());
    m_resend->updateGeometry();
    m_differentEmail->setEnabled(!busy);
}

void VexarinVerifyEmailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focused && m_code) {
        m_focused = true;
        // After the navigator has settled the focus of the page it just showed.
        QTimer::singleShot(0, m_code->edit(), [edit = m_code->edit()] { edit->setFocus(Qt::OtherFocusReason); });
    }
}

void VexarinVerifyEmailScreen::onChanged(const QString &text)
{
    if (text.size() == codeLength && m_step && !m_scope.controller().busy())
        submit();
}

void VexarinVerifyEmailScreen::submit()
{
    if (!m_step || !m_code)
        return;
    if (!m_code->validate())
        return;
    submitCode();
}

QCoro::Task<> VexarinVerifyEmailScreen::submitCode()
{
    QPointer<VexarinVerifyEmailScreen> self(this);
    const VexarinAuthOutcomePtr outcome = co_await m_step->submit(m_code->text());
    if (!self || !outcome)
        co_return;
    if (outcome->as<VexarinAuthFailure>()) {
        if (m_code)
            m_code->clear();
        co_return;
    }
    if (outcome->as<VexarinAuthTwoFactorRequired>() || outcome->as<VexarinAuthTermsRequired>()
        || outcome->as<VexarinAuthSigned>())
        co_await m_scope.onOutcome(this, outcome);
}

void VexarinVerifyEmailScreen::resend()
{
    if (m_step)
        m_step->resend();
}

void VexarinVerifyEmailScreen::onStep()
{
    if (!m_step)
        return;
    if (const auto end = m_step->end(); end && !m_endHandled) {
        m_endHandled = true;
        const VexarinAuthLocalizations &texts = m_scope.texts();
        vexarinBackToFirstPage(this, *end == VexarinEmailCodeEnd::alreadyVerified ? texts.alreadyVerified()
                                                                                  : texts.verifyCodeExpiredSignIn());
        return;
    }
    if (m_step->switchedToLink() && m_code) {
        showLinkView(true);
        return;
    }
    rebuild();
}
