#include "vexarin_auth/ui/vexarin_auth_flow.h"

#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_sign_in_screen.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The loading page's progress indicator: an arc that turns.
class Spinner : public QWidget {
public:
    Spinner() : m_turn(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("vexarin-auth-loading-indicator"));
        setFixedSize(40, 40);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_turn->start(); }
    void hideEvent(QHideEvent *) override { m_turn->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(VexarinAuthTheme::of(this).colors.primary, 4);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), int(-m_angle * 16), 270 * 16);
    }

private:
    QVariantAnimation *m_turn;
    qreal m_angle = 0;
};

// The loading page's column: as tall as the frame's visible room, so that the indicator sits in its
// middle and not under the frame's top space.
class LoadingColumn : public QWidget {
public:
    void follow(QWidget *viewport)
    {
        m_viewport = viewport;
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Resize)
            setMinimumHeight(std::max(0, m_viewport->height() - VexarinPreLoginScaffold::topSpace
                                             - VexarinPreLoginScaffold::bottomSpace));
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_viewport = nullptr;
};

QWidget *makeLoadingPage()
{
    auto *column = new LoadingColumn;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new Spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    auto *page = new VexarinPreLoginScaffold(column);
    column->follow(page->scrollArea()->viewport());
    page->setObjectName(QStringLiteral("vexarin-auth-loading"));
    return page;
}

} // namespace

VexarinAuthFlow::VexarinAuthFlow(VexarinAuthConfig config, VexarinAuthController &controller, SignedIn onSignedIn,
                                 std::optional<QString> resetToken, std::optional<QString> email,
                                 VexarinAuthFlowOptions options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onSignedIn(std::move(onSignedIn)),
      m_resetToken(std::move(resetToken)), m_email(std::move(email)), m_sessionExpired(options.sessionExpired),
      m_stack(new QStackedWidget(this)),
      m_loading(makeLoadingPage())
{
    setObjectName(QStringLiteral("vexarin-auth-flow"));
    const VexarinAuthTheme host = options.hostTheme ? *options.hostTheme : VexarinAuthTheme::fromPalette(palette());
    m_scope = new VexarinAuthScope(
        this, controller, std::move(config),
        [this](QWidget *context, VexarinAuthOutcomePtr outcome) { return route(context, std::move(outcome)); },
        std::move(options.texts), VexarinAuthTheme::themeFrom(host));
    if (options.steps)
        m_scope->setSteps(std::move(*options.steps));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_loading);

    connect(m_scope, &VexarinAuthScope::changed, this, &VexarinAuthFlow::sync);
    if (!controller.serverConfig() && !controller.loadingConfig()) {
        // The request and its answer would otherwise hold up the first frame. The flow itself may never be
        // painted (its pages cover it), so any paint of it or of a widget inside it counts.
        m_awaitingFirstFrame = true;
        qApp->installEventFilter(this);
    }
    sync();
}

bool VexarinAuthFlow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_awaitingFirstFrame && event->type() == QEvent::Paint && watched->isWidgetType()
        && (watched == this || isAncestorOf(static_cast<QWidget *>(watched)))) {
        m_awaitingFirstFrame = false;
        qApp->removeEventFilter(this);
        // Once the frame being painted has reached the screen; only if the flow is still shown and
        // nobody else started a load meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_controller.serverConfig() && !m_controller.loadingConfig())
                m_controller.loadConfig();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void VexarinAuthFlow::sync()
{
    if (m_state == State::pages)
        return;
    if (m_controller.serverConfig()) {
        buildPages();
        return;
    }
    const bool failed = !m_controller.loadingConfig() && m_controller.configError();
    if (failed && m_state != State::error) {
        if (m_error) {
            m_stack->removeWidget(m_error);
            m_error->deleteLater();
        }
        m_error = makeErrorPage();
        m_stack->addWidget(m_error);
        m_stack->setCurrentWidget(m_error);
        m_state = State::error;
    } else if (!failed && m_state != State::loading) {
        m_stack->setCurrentWidget(m_loading);
        m_state = State::loading;
    }
}

QWidget *VexarinAuthFlow::makeErrorPage()
{
    const VexarinAuthLocalizations &texts = m_scope->texts();
    auto *page = new VexarinAuthPage(*m_scope, texts.signInTitle(m_scope->config().productName), std::nullopt, true);
    page->setObjectName(QStringLiteral("vexarin-auth-config-error"));
    const QString why = texts.errorText().of(m_controller.configError());
    page->addContent(new VexarinAuthMessage(texts.configFailed() + u'\n' + why, true));
    page->addContent(new VexarinSubmitButton(texts.retry(), QStringLiteral("vexarin-auth-retry"),
                                             [this] { m_controller.loadConfig(); }));
    return page;
}

void VexarinAuthFlow::buildPages()
{
    m_state = State::pages;
    m_navigator = new VexarinNavigator;
    m_navigator->setObjectName(QStringLiteral("vexarin-auth-navigator"));
    m_stack->addWidget(m_navigator);
    m_stack->setCurrentWidget(m_navigator);
    auto *signIn = new VexarinSignInScreen(*m_scope, m_email);
    if (m_sessionExpired)
        signIn->setNotice(m_scope->texts().errUnauthorized());
    m_navigator->push(signIn);
    const auto &reset = m_scope->steps().resetPassword;
    if (m_resetToken && reset)
        m_navigator->push(reset(*m_scope, *m_resetToken, m_email));
    if (m_error) {
        m_stack->removeWidget(m_error);
        m_error->deleteLater();
        m_error = nullptr;
    }
}

bool VexarinAuthFlow::handleBack()
{
    return m_navigator && m_navigator->pop();
}

QCoro::Task<> VexarinAuthFlow::pushStep(QWidget *page)
{
    if (!page)
        co_return;
    if (!m_navigator) {
        delete page;
        co_return;
    }
    co_await m_navigator->push(page);
}

QCoro::Task<> VexarinAuthFlow::route(QWidget *context, VexarinAuthOutcomePtr outcome)
{
    if (!outcome)
        co_return;
    const VexarinAuthSteps &steps = m_scope->steps();
    if (auto verify = std::dynamic_pointer_cast<const VexarinAuthVerifyEmail>(outcome)) {
        if (steps.verifyEmail)
            co_await pushStep(steps.verifyEmail(*m_scope, std::move(verify), std::chrono::seconds(60)));
    } else if (auto challenge = std::dynamic_pointer_cast<const VexarinAuthTwoFactorRequired>(outcome)) {
        if (steps.twoFactor)
            co_await pushStep(steps.twoFactor(*m_scope, std::move(challenge)));
    } else if (auto terms = std::dynamic_pointer_cast<const VexarinAuthTermsRequired>(outcome)) {
        if (steps.terms)
            co_await pushStep(steps.terms(*m_scope, std::move(terms)));
    } else if (const auto *passwordless = outcome->as<VexarinAuthPasswordless>()) {
        if (steps.passwordlessSheet) {
            QWidget *over = m_navigator ? static_cast<QWidget *>(m_navigator->current()) : context;
            co_await steps.passwordlessSheet(over ? over : context, m_controller, passwordless->email);
        }
    } else if (auto signedIn = std::dynamic_pointer_cast<const VexarinAuthSigned>(outcome)) {
        if (m_onSignedIn)
            m_onSignedIn(std::move(signedIn));
    }
}
