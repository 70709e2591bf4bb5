#include "vexarin_auth/ui/vexarin_sign_in_screen.h"

#include "vexarin_auth/ui/vexarin_auth_button.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"
#include "vexarin_auth/ui/vexarin_auth_validators.h"
#include "vexarin_auth/ui/vexarin_or_divider.h"
#include "vexarin_auth/ui/vexarin_password_field.h"
#include "vexarin_auth/ui/vexarin_social_buttons.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"
#include "vexarin_auth/ui/vexarin_wrap_row.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

VexarinSignInScreen::VexarinSignInScreen(VexarinAuthScope &scope, std::optional<QString> initialEmail, QWidget *parent)
    : VexarinAuthPage(scope, scope.texts().signInTitle(scope.productName()), scope.texts().signInSubtitle(), true, parent),
      m_scope(scope)
{
    setObjectName(QStringLiteral("vexarin-auth-sign-in"));
    const VexarinAuthLocalizations &texts = scope.texts();

    m_banner = vexarinAddBanner(this);

    m_email = new VexarinAuthField(texts.email(), QStringLiteral("vexarin-auth-email"));
    m_email->setText(initialEmail.value_or(QString()));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email->setAutofillHints({QStringLiteral("email"), QStringLiteral("username")});
    m_email->setValidator([&texts](const QString &text) { return validateEmail(texts, text); });
    addContent(m_email);

    m_password = new VexarinPasswordField(texts, texts.password(), QStringLiteral("vexarin-auth-password"));
    m_password->setAutofillHints({QStringLiteral("password")});
    // Any non-empty password goes to the service, which decides.
    m_password->setValidator([&texts](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return texts.required();
        return std::nullopt;
    });
    m_password->setTextInputAction(VexarinAuthField::Action::done);
    m_password->setOnSubmitted([this] { submit(); });
    contentLayout()->addWidget(m_password);

    m_forgot = new VexarinAuthButton(texts.forgotPassword(), VexarinAuthButton::Kind::text);
    m_forgot->setObjectName(QStringLiteral("vexarin-auth-forgot"));
    contentLayout()->addWidget(m_forgot, 0, Qt::AlignRight);
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        const auto &make = m_scope.steps().forgotPassword;
        if (make)
            openPage(make(m_scope, m_email->text()));
    });

    m_submit = new VexarinSubmitButton(texts.signIn(), QStringLiteral("vexarin-auth-submit"), [this] { submit(); });
    addContent(m_submit);

    m_divider = new VexarinOrDivider(texts);
    addContent(m_divider);
    m_social = new VexarinSocialButtons(texts);
    m_social->setOnGoogle([this] { social(true); });
    m_social->setOnApple([this] { social(false); });
    addContent(m_social);

    m_registerLine = new VexarinWrapRow(4);
    m_registerLine->setObjectName(QStringLiteral("vexarin-auth-register-line"));
    auto *noAccount = new QLabel(texts.noAccount());
    m_registerLine->addWidget(noAccount);
    m_register = new VexarinAuthButton(texts.createAccount(), VexarinAuthButton::Kind::text);
    m_register->setObjectName(QStringLiteral("vexarin-auth-register-link"));
    m_registerLine->addWidget(m_register);
    addContent(m_registerLine);
    connect(m_register, &QPushButton::clicked, this, [this] {
        const auto &make = m_scope.steps().registration;
        if (make)
            openPage(make(m_scope));
    });

    connect(&scope, &VexarinAuthScope::changed, this, &VexarinSignInScreen::rebuild);
    rebuild();
}

void VexarinSignInScreen::rebuild()
{
    const VexarinAuthController &controller = m_scope.controller();
    const bool busy = controller.busy();
    const VexarinAuthLocalizations &texts = m_scope.texts();
    setTitle(texts.signInTitle(m_scope.productName()));

    const std::optional<QString> sentence =
        m_failure ? texts.failure(*m_failure, m_scope.productName()) : m_notice;
    if (sentence)
        m_banner->setMessage(*sentence, true);
    m_banner->setVisible(sentence.has_value());
    m_email->setErrorText(m_failure ? m_failure->fieldError(QStringLiteral("email")) : std::nullopt);
    m_password->setErrorText(m_failure ? m_failure->fieldError(QStringLiteral("password")) : std::nullopt);

    m_forgot->setEnabled(!busy);
    m_submit->setBusy(busy);
    const VexarinSocialProviders providers = vexarinSocialProviders(controller.serverConfig(), vexarinCurrentPlatform());
    m_divider->setVisible(providers.any());
    m_social->setProviders(providers);
    m_social->setBusy(busy);
    const auto &server = controller.serverConfig();
    m_registerLine->setVisible(server && server->registration == VexarinRegistrationMode::open);
    m_register->setEnabled(!busy);
}

void VexarinSignInScreen::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    rebuild();
}

void VexarinSignInScreen::submit()
{
    // Enter in the password field while the sign-in runs would send it again.
    if (m_scope.controller().busy())
        return;
    VexarinAuthForm form;
    form.add(m_email);
    form.add(m_password);
    if (!form.validate())
        return;
    signIn();
}

QCoro::Task<> VexarinSignInScreen::signIn()
{
    QPointer<VexarinSignInScreen> self(this);
    // The address as typed: the account API trims it.
    const QString email = m_email->text();
    const QString password = m_password->text();
    VexarinAuthOutcomePtr outcome = co_await m_scope.controller().signIn(email, password);
    if (!self)
        co_return;
    co_await handle(std::move(outcome));
}

QCoro::Task<> VexarinSignInScreen::social(bool google)
{
    return vexarinSocialSignIn(this, m_scope.controller(), google,
                               [this](VexarinAuthOutcomePtr outcome) { return handle(std::move(outcome)); });
}

QCoro::Task<> VexarinSignInScreen::handle(VexarinAuthOutcomePtr outcome)
{
    if (!outcome)
        co_return;
    m_notice.reset();
    if (!outcome->as<VexarinAuthFailure>() && !outcome->as<VexarinAuthSigned>())
        m_password->clear();
    if (const auto *passwordless = outcome->as<VexarinAuthPasswordless>()) {
        m_failure.reset();
        rebuild();
        const auto &sheet = m_scope.steps().passwordlessSheet;
        if (sheet)
            co_await sheet(this, m_scope.controller(), passwordless->email.value_or(m_email->text().trimmed()));
        co_return;
    }
    // Named first: g++ 12 destroys the temporaries of a co_await expression twice.
    QCoro::Task<> routed = vexarinShowFailureOrRoute(this, m_scope, std::move(outcome), m_failure, [this] { rebuild(); });
    co_await std::move(routed);
}

QCoro::Task<> VexarinSignInScreen::openPage(QWidget *page)
{
    VexarinNavigator *navigator = VexarinNavigator::of(this);
    if (!page)
        co_return;
    if (!navigator) {
        delete page;
        co_return;
    }
    co_await navigator->push(page);
}
