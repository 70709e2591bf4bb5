#include "vexarin_ai/features/welcome/welcome_gate.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/welcome/welcome_screen.h"
#include "vexarin_kit/ui/vexarin_focus_keeper.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QWidget *spinnerPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("welcome-gate-reading"));
    auto *column = new QVBoxLayout(page);
    auto *busy = new QProgressBar(page);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    column->addWidget(busy, 0, Qt::AlignCenter);
    return page;
}

} // namespace

WelcomeGate::WelcomeGate(SignedInScope &scope, Options options, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_options(std::move(options)), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("welcome-gate"));
    m_stack->addWidget(spinnerPage(this));
    QPointer<WelcomeGate> self(this);
    [](QPointer<WelcomeGate> gate, AppServices &services) -> QCoro::Task<> {
        const bool seen = co_await services.welcomeSeen();
        if (gate)
            gate->show(seen);
    }(self, scope.services());
}

void WelcomeGate::show(bool seen)
{
    m_seen = seen;
    if (seen) {
        // Start or Connect products, pressed by keyboard: let go of the focus before the welcome hides, or Qt passes it
        // on to the home's first control (the sidebar's toggle), where a page opened over the home would leave it.
        QWidget *focus = QApplication::focusWidget();
        const bool onWelcome = m_welcome && focus && m_welcome->isAncestorOf(focus);
        if (onWelcome)
            focus->clearFocus();
        if (!m_home) {
            m_home = m_options.home(m_scope, this);
            m_stack->addWidget(m_home);
        }
        m_stack->setCurrentWidget(m_home);
        if (m_welcome)
            m_welcome->deleteLater();
        // The home's composer, where a user who has seen this page starts.
        if (onWelcome) {
            if (QWidget *composer = m_home->findChild<QWidget *>(QStringLiteral("composer-input")))
                vexarinFocusWhenShown(composer);
        }
        return;
    }
    m_welcome = new WelcomeScreen(m_scope.me(), [this] { done(false); }, [this] { done(true); }, this);
    m_stack->addWidget(m_welcome);
    m_stack->setCurrentWidget(m_welcome);
}

void WelcomeGate::done(bool connect)
{
    QPointer<WelcomeGate> self(this);
    // Taken now, while the gate is still where the user pressed.
    QPointer<VexarinNavigator> navigator(VexarinNavigator::of(this));
    [](QPointer<WelcomeGate> gate, QPointer<VexarinNavigator> navigator, bool connect) -> QCoro::Task<> {
        co_await gate->m_scope.services().markWelcomeSeen();
        if (!gate)
            co_return;
        if (gate->m_seen == true && !connect)
            co_return;
        gate->show(true);
        if (connect && navigator && gate->m_options.connections)
            co_await navigator->push(gate->m_options.connections(gate->m_scope));
    }(self, navigator, connect);
}

} // namespace lumaroq
