#pragma once

#include "vexarin_ai/app/account_screens.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/welcome/welcome_gate.h"
#include "vexarin_kit/session/vexarin_sign_out_context.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace lumaroq {

class AppServices;
class BridgeLifecycle;

// The signed-in program of one session generation: the account's objects and, inside them, the
// update bar, the bridge's lifecycle, the welcome gate and the home.
class SignedInView : public QWidget {
    Q_OBJECT
public:
    SignedInView(AppServices &services, SignedInScope::Options scopeOptions, WelcomeGate::Options welcomeOptions,
                 QWidget *parent = nullptr);
    ~SignedInView() override;

    SignedInScope &scope() const { return *m_scope; }
    WelcomeGate *welcomeGate() const { return m_welcome; }
    BridgeLifecycle *bridgeLifecycle() const { return m_bridge; }

private:
    std::unique_ptr<SignedInScope> m_scope;
    BridgeLifecycle *m_bridge;
    QWidget *m_inner;
    WelcomeGate *m_welcome;
};

// The strip under the signed-out flow that sends a newcomer to the maker's web site to create an
// account. Key texts: "signup-elsewhere", "signup-elsewhere-link".
class SignUpElsewhereNote : public QWidget {
    Q_OBJECT
public:
    explicit SignUpElsewhereNote(AppServices &services, QWidget *parent = nullptr);

    // The maker's web site, a setting of the build.
    static QUrl makerSite();
};

struct AuthGateOptions {
    AuthFlowFactory flow = makeAuthFlow;
    SignedInScope::Options scope;
    WelcomeGate::Options welcome;
};

// The application's home page: the account flow while signed out, the signed-in program while
// signed in. The signed-in side is rebuilt for every new session generation (restore, sign-in,
// account switch) and kept on a credential refresh; the signed-out flow is rebuilt for every new
// reset link. Going signed out closes every page and dialog over the gate. When the service ended
// the session (the credential was refused and could not be refreshed), the flow's sign-in page says
// so and holds the account's e-mail, until someone signs in.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    using Options = AuthGateOptions;

    AuthGate(AppServices &services, Options options, QWidget *parent = nullptr);

    SignedInView *signedInView() const { return m_signedIn; }
    QWidget *flow() const { return m_flow; }

private:
    void update();
    void clear();
    void signingOut(const VexarinSignOutContext &context);

    AppServices &m_services;
    Options m_options;
    QStackedLayout *m_stack;
    QPointer<SignedInView> m_signedIn;
    QPointer<QWidget> m_signedOut;
    QPointer<QWidget> m_flow;
    std::optional<QString> m_flowToken; // the reset token the flow was made for
    int m_generation = -1;
    // The last session ended as expired: the e-mail of its account (empty when not known).
    std::optional<QString> m_expiredEmail;
};

} // namespace lumaroq
