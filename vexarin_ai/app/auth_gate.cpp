#include "vexarin_ai/app/auth_gate.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/bridge_lifecycle.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/features/connections/connections_screen.h"
#include "vexarin_ai/features/home/home_shell.h"
#include "vexarin_ai/features/update/update_ready_bar.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/api/vexarin_json.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

SignedInView::SignedInView(AppServices &services, SignedInScope::Options scopeOptions,
                           WelcomeGate::Options welcomeOptions, QWidget *parent)
    : QWidget(parent), m_scope(std::make_unique<SignedInScope>(services, std::move(scopeOptions)))
{
    setObjectName(QStringLiteral("signed-in"));
    if (!welcomeOptions.home)
        welcomeOptions.home = [](SignedInScope &scope, QWidget *parent) { return new HomeShell(scope, parent); };
    if (!welcomeOptions.connections)
        welcomeOptions.connections = [](SignedInScope &scope) -> QWidget * {
            return new ConnectionsScreen(scope.services(), scope.connectionDirectory());
        };
    m_bridge = new BridgeLifecycle(services.lifecycle(), m_scope->deviceService(), this);
    m_welcome = new WelcomeGate(*m_scope, std::move(welcomeOptions));
    m_inner = new UpdateReadyBar(services.updater(), m_welcome, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
}

SignedInView::~SignedInView()
{
    // The views go before the account's objects they listen to.
    delete m_inner;
    delete m_bridge;
}

QUrl SignUpElsewhereNote::makerSite()
{
    return QUrl(QStringLiteral(LUMAROQ_MAKER_SITE));
}

SignUpElsewhereNote::SignUpElsewhereNote(AppServices &services, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signup-elsewhere-note"));
    setAutoFillBackground(true);
    const AppTheme theme = HouseStyle::themeOf(this);
    onThemeChange(this, [this](const AppTheme &now) {
        QPalette p = palette();
        p.setColor(QPalette::Window, now.colors.surface);
        setPalette(p);
    });

    const QString domain = makerSite().host();
    const AppStrings strings = AppStrings::forLocale(QLocale());
    auto *text = vexarinPlainLabel(strings.t(QStringLiteral("noVexarinAccount"), {{QStringLiteral("domain"), domain}}), this);
    text->setObjectName(QStringLiteral("signup-elsewhere"));
    text->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *link = new QPushButton(domain, this);
    link->setObjectName(QStringLiteral("signup-elsewhere-link"));
    link->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->addStretch(1);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addWidget(link, 0, Qt::AlignVCenter);
    row->addStretch(1);

    QPointer<AppServices> target(&services);
    connect(link, &QPushButton::clicked, this, [target] {
        if (target)
            target->openExternal(makerSite());
    });
}

AuthGate::AuthGate(AppServices &services, Options options, QWidget *parent)
    : QWidget(parent), m_services(services), m_options(std::move(options)), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("auth-gate"));
    connect(&services.session(), &VexarinSession::signingOut, this, &AuthGate::signingOut);
    connect(&services.session(), &VexarinSession::changed, this, &AuthGate::update);
    connect(&services, &AppServices::passwordResetChanged, this, &AuthGate::update);
    update();
}

void AuthGate::clear()
{
    for (QWidget *old : {static_cast<QWidget *>(m_signedIn.data()), m_signedOut.data()}) {
        if (!old)
            continue;
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_signedIn = nullptr;
    m_signedOut = nullptr;
    m_flow = nullptr;
    m_generation = -1;
}

void AuthGate::signingOut(const VexarinSignOutContext &context)
{
    m_expiredEmail.reset();
    if (context.reason != VexarinSignOutReason::expired)
        return;
    // The account's address, from its summary when it has loaded, else from the sign-in that began
    // the session.
    QString email;
    if (m_signedIn && m_signedIn->scope().hasMe()) {
        if (const auto &me = m_signedIn->scope().me().me())
            email = me->userEmail;
    }
    const auto &signedIn = m_services.auth().lastSigned();
    const std::optional<QString> account = context.credential ? context.credential->accountId : std::nullopt;
    if (email.isEmpty() && signedIn && account && signedIn->userId() == account)
        email = json::text(json::member(signedIn->user, "email"));
    m_expiredEmail = email;
}

void AuthGate::update()
{
    VexarinSession &session = m_services.session();
    if (session.credential()) {
        m_expiredEmail.reset();
        // A refresh keeps the generation and with it every object of the account; a deep link
        // that comes in meanwhile waits for the next sign-out.
        if (m_signedIn && m_generation == session.generation())
            return;
        clear();
        m_generation = session.generation();
        m_signedIn = new SignedInView(m_services, m_options.scope, m_options.welcome, this);
        m_stack->addWidget(m_signedIn);
        m_stack->setCurrentWidget(m_signedIn);
        return;
    }

    const auto &reset = m_services.passwordReset();
    const std::optional<QString> token = reset ? std::optional<QString>(reset->token) : std::nullopt;
    if (!m_signedOut || m_flowToken != token) {
        clear();
        m_flowToken = token;
        m_signedOut = new QWidget(this);
        m_signedOut->setObjectName(QStringLiteral("signed-out"));
        auto *column = new QVBoxLayout(m_signedOut);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QPointer<AppServices> services(&m_services);
        const std::optional<QString> expiredEmail =
            m_expiredEmail && !m_expiredEmail->isEmpty() ? m_expiredEmail : std::nullopt;
        m_flow = m_options.flow(AuthFlowArgs {.config = &m_services.authConfig(),
                                              .controller = &m_services.auth(),
                                              .resetToken = token,
                                              .email = reset ? reset->email : expiredEmail,
                                              .sessionExpired = m_expiredEmail.has_value(),
                                              .onSignedIn = [services](std::shared_ptr<const VexarinAuthSigned>) {
                                                  if (services)
                                                      services->clearPasswordReset();
                                              }},
                                m_signedOut);
        column->addWidget(m_flow, 1);
        column->addWidget(new SignUpElsewhereNote(m_services, m_signedOut));
        m_stack->addWidget(m_signedOut);
        m_stack->setCurrentWidget(m_signedOut);
    }
    // After the frame, so that pages opened over the signed-in program (settings, the terms
    // renewal, sheets) close once the gate shows the flow.
    QPointer<AuthGate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_services.session().credential())
            return;
        if (auto *navigator = VexarinNavigator::of(self))
            navigator->popToFirst();
    });
}

} // namespace lumaroq
