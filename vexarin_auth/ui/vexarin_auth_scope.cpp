#include "vexarin_auth/ui/vexarin_auth_scope.h"

#include <QWidget>

VexarinAuthScope::VexarinAuthScope(QWidget *host, VexarinAuthController &controller, VexarinAuthConfig config,
                                   Router onOutcome, std::shared_ptr<const VexarinAuthLocalizations> texts,
                                   std::optional<VexarinAuthTheme> theme)
    : QObject(host), m_controller(&controller), m_config(std::move(config)), m_router(std::move(onOutcome)),
      m_texts(texts ? std::move(texts) : std::make_shared<const VexarinAuthLocalizations>()),
      m_theme(theme ? *theme : VexarinAuthTheme::themeFrom(VexarinAuthTheme::fromPalette(host ? host->palette() : QPalette())))
{
    setObjectName(QStringLiteral("vexarin-auth-scope"));
    follow();
}

VexarinAuthScope *VexarinAuthScope::maybeOf(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *scope = p->findChild<VexarinAuthScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

VexarinAuthScope &VexarinAuthScope::of(const QWidget *w)
{
    VexarinAuthScope *scope = maybeOf(w);
    if (!scope)
        qFatal("An account screen was used outside a VexarinAuthScope");
    return *scope;
}

QString VexarinAuthScope::productName() const
{
    if (m_controller) {
        if (const auto &server = m_controller->serverConfig(); server && server->productName)
            return *server->productName;
    }
    return m_config.productName;
}

int VexarinAuthScope::passwordMinLength() const
{
    if (m_controller) {
        if (const auto &server = m_controller->serverConfig())
            return server->passwordMinLength;
    }
    return 8;
}

QCoro::Task<> VexarinAuthScope::onOutcome(QWidget *context, VexarinAuthOutcomePtr outcome) const
{
    if (!m_router)
        co_return;
    // A copy, so that a router replaced while it runs finishes as it began.
    const Router router = m_router;
    co_await router(context, std::move(outcome));
}

void VexarinAuthScope::setController(VexarinAuthController &controller)
{
    if (m_controller == &controller)
        return;
    m_controller = &controller;
    follow();
    emit changed();
}

void VexarinAuthScope::setConfig(VexarinAuthConfig config)
{
    m_config = std::move(config);
    emit changed();
}

void VexarinAuthScope::follow()
{
    disconnect(m_following);
    m_following = connect(m_controller.data(), &VexarinAuthController::changed, this, &VexarinAuthScope::changed);
}
