#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/ui/vexarin_auth_steps.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include "vexarin_kit/session/vexarin_auth_config.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWidget;

// What every account page stands on: the account controller, the account configuration, the
// outcome router, and (since widgets have no ambient lookup) the account texts and theme. Pages
// take the scope by reference in their constructors; parts deeper down find it with of().
//
// The scope is attached to a host widget (the flow, or the page that uses it without one) as a
// child object and lives as long as that widget. It emits changed() whenever its controller
// notifies or its controller or configuration is replaced; a new router alone does not.
//
// onOutcome(context, outcome) routes every outcome that is not a failure: context is the page
// that got it, and the task completes when the routed step is done (the pushed page popped, the
// sheet closed). It never throws.
class VexarinAuthScope : public QObject {
    Q_OBJECT
public:
    using Router = std::function<QCoro::Task<>(QWidget *context, VexarinAuthOutcomePtr outcome)>;

    // The texts default to English and the theme to the one derived from host's palette.
    VexarinAuthScope(QWidget *host, VexarinAuthController &controller, VexarinAuthConfig config, Router onOutcome,
                     std::shared_ptr<const VexarinAuthLocalizations> texts = {},
                     std::optional<VexarinAuthTheme> theme = std::nullopt);

    // The nearest scope attached to w or one of its ancestors (through dialogs too). An account
    // screen without one is a programming error: of() aborts at once; maybeOf() gives null.
    static VexarinAuthScope &of(const QWidget *w);
    static VexarinAuthScope *maybeOf(const QWidget *w);

    VexarinAuthController &controller() const { return *m_controller; }
    const VexarinAuthConfig &config() const { return m_config; }
    const VexarinAuthLocalizations &texts() const { return *m_texts; }
    const std::shared_ptr<const VexarinAuthLocalizations> &sharedTexts() const { return m_texts; }
    const VexarinAuthTheme &theme() const { return m_theme; }
    // The pages of the flow's steps (VexarinAuthSteps::standard() unless replaced).
    const VexarinAuthSteps &steps() const { return m_steps; }
    void setSteps(VexarinAuthSteps steps) { m_steps = std::move(steps); }

    // The loaded server configuration's product name, else the configuration's. For {product}.
    QString productName() const;
    // The server configuration's minimum password length, 8 without a configuration.
    int passwordMinLength() const;

    // Routes through the router; completes at once when there is none.
    QCoro::Task<> onOutcome(QWidget *context, VexarinAuthOutcomePtr outcome) const;

    void setController(VexarinAuthController &controller);
    void setConfig(VexarinAuthConfig config);
    void setRouter(Router onOutcome) { m_router = std::move(onOutcome); }

signals:
    void changed();

private:
    void follow();

    QPointer<VexarinAuthController> m_controller;
    VexarinAuthConfig m_config;
    Router m_router;
    std::shared_ptr<const VexarinAuthLocalizations> m_texts;
    VexarinAuthTheme m_theme;
    VexarinAuthSteps m_steps = VexarinAuthSteps::standard();
    QMetaObject::Connection m_following;
};
