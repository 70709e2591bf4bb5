#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/ui/vexarin_auth_steps.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include "vexarin_kit/session/vexarin_auth_config.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class VexarinAuthController;
class VexarinAuthLocalizations;
class VexarinAuthScope;

struct VexarinAuthFlowOptions {
    // The texts of the UI's language; English when none.
    std::shared_ptr<const VexarinAuthLocalizations> texts;
    // The host's theme, from which the account theme is derived; none: read from the palette.
    std::optional<VexarinAuthTheme> hostTheme;
    // The step pages; none: VexarinAuthSteps::standard().
    std::optional<VexarinAuthSteps> steps;
    // The flow follows a session that the service no longer accepted: the sign-in page says so
    // (errUnauthorized) until its next outcome.
    bool sessionExpired = false;
};

// The signed-out experience: waits for the account service's configuration (a loading page, or
// the configuration error page "vexarin-auth-config-error" with "Try again", "vexarin-auth-retry"),
// then runs its own navigator that starts at the sign-in page, with the reset-password page on top
// when a reset token is given. It provides the VexarinAuthScope of its pages and routes their
// outcomes: verification, two-factor and terms pages are pushed on its own navigator (never the
// host's) and the route completes when they are closed; a passwordless answer opens the
// passwordless sheet; a signed-in answer calls onSignedIn once per answer and pushes nothing.
//
// Once the configuration has loaded the flow stays on its pages, whatever later loads do. The
// navigator and its first pages are made once; a host that wants the reset page for a new token
// makes a new flow.
class VexarinAuthFlow : public QWidget {
    Q_OBJECT
public:
    using SignedIn = std::function<void(std::shared_ptr<const VexarinAuthSigned> outcome)>;
    enum class State { loading, error, pages };

    VexarinAuthFlow(VexarinAuthConfig config, VexarinAuthController &controller, SignedIn onSignedIn,
                    std::optional<QString> resetToken = std::nullopt, std::optional<QString> email = std::nullopt,
                    VexarinAuthFlowOptions options = {}, QWidget *parent = nullptr);

    State state() const { return m_state; }
    VexarinAuthScope &scope() const { return *m_scope; }
    // Null until the configuration has loaded.
    VexarinNavigator *navigator() const { return m_navigator; }

    // A back request of the host: pops the flow's top page when there is one above the first.
    bool handleBack();

    // The router placed in the scope (public for hosts that route an outcome of their own).
    QCoro::Task<> route(QWidget *context, VexarinAuthOutcomePtr outcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    QWidget *makeErrorPage();
    void buildPages();
    QCoro::Task<> pushStep(QWidget *page);

    VexarinAuthController &m_controller;
    SignedIn m_onSignedIn;
    std::optional<QString> m_resetToken;
    std::optional<QString> m_email;
    bool m_sessionExpired;
    VexarinAuthScope *m_scope;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QPointer<VexarinNavigator> m_navigator;
    State m_state = State::loading;
    // Until the first frame that shows the flow has been painted: the configuration loads after it.
    bool m_awaitingFirstFrame = false;
};
