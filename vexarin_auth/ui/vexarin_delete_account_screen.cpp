#include "vexarin_auth/ui/vexarin_delete_account_screen.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_auth/ui/vexarin_password_field.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include "vexarin_kit/fold/vexarin_readable_width.h"
#include "vexarin_kit/ui/vexarin_back_button.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int bodyPadding = 24;
constexpr int barHeight = 56;

} // namespace

VexarinDeleteAccountScreen::VexarinDeleteAccountScreen(VexarinAuthController &controller, QString productName,
                                                       VexarinDeleteScope, QStringList, QStringList, QStringList,
                                                       bool hasPassword, std::function<void()> onDeleted,
                                                       std::shared_ptr<const VexarinAuthLocalizations> texts,
                                                       QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_texts(texts ? std::move(texts) : std::make_shared<const VexarinAuthLocalizations>()),
      m_productName(std::move(productName)), m_hasPassword(hasPassword),
      m_onDeleted(std::make_shared<std::function<void()>>(std::move(onDeleted))), m_back(new VexarinBackButton),
      m_form(new QWidget), m_body(vexarinPlainLabel()), m_banner(new VexarinAuthMessage), m_notice(new VexarinAuthMessage),
      m_confirm(new QCheckBox)
{
    setObjectName(QStringLiteral("vexarin-auth-delete-account"));
    const VexarinAuthLocalizations &t = *m_texts;
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("vexarin-auth-delete-bar"));
    bar->setFixedHeight(barHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    m_back->setObjectName(QStringLiteral("vexarin-auth-delete-back"));
    m_back->setAccessibleName(t.back());
    m_back->setArrowColor(theme.colors.onSurface);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (VexarinNavigator *navigator = VexarinNavigator::of(this); navigator && navigator->canPop())
            navigator->pop();
    });
    barRow->addWidget(m_back);
    auto *title = new QLabel(t.deleteTitle());
    title->setObjectName(QStringLiteral("vexarin-auth-delete-title"));
    title->setFont(theme.text[VexarinTextTheme::TitleLarge].font.resolve(title->font()));
    barRow->addWidget(title, 1);
    outer->addWidget(bar);

    auto *column = new QWidget;
    auto *content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    m_notice->setMessage(QString(), false);
    m_notice->setObjectName(QStringLiteral("vexarin-auth-delete-notice"));
    m_notice->setVisible(false);
    content->addWidget(m_notice);

    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);
    m_body->setObjectName(QStringLiteral("vexarin-auth-delete-body"));
    m_body->setText(t.deleteBody(m_productName));
    m_body->setWordWrap(true);
    m_body->setFont(theme.text[VexarinTextTheme::BodyLarge].font.resolve(m_body->font()));
    form->addWidget(m_body);
    m_banner->setVisible(false);
    form->addWidget(m_banner);
    if (m_hasPassword) {
        m_hint = new QLabel(t.deletePasswordHint());
        m_hint->setObjectName(QStringLiteral("vexarin-auth-delete-password-hint"));
        m_hint->setWordWrap(true);
        form->addWidget(m_hint);
        m_password = new VexarinPasswordField(t, t.password(), QStringLiteral("vexarin-auth-password"));
        m_password->setAutofillHints({QStringLiteral("password")});
        // Blank characters are characters: an all-blank password must be able to confirm too.
        m_password->setValidator([&t](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return t.required();
            return std::nullopt;
        });
        m_password->setTextInputAction(VexarinAuthField::Action::done);
        m_password->setOnSubmitted([this] { deleteAccount(); });
        form->addWidget(m_password);
    }
    m_confirm->setObjectName(QStringLiteral("vexarin-auth-delete-confirm"));
    m_confirm->setText(t.deleteConfirm());
    connect(m_confirm, &QCheckBox::toggled, this, [this](bool on) {
        m_confirmed = on;
        rebuild();
    });
    form->addWidget(m_confirm);
    m_delete = new VexarinSubmitButton(t.deleteButton(), QStringLiteral("vexarin-auth-delete"), [this] { deleteAccount(); });
    m_delete->setDestructive(true);
    form->addWidget(m_delete);
    content->addWidget(m_form);
    content->addStretch(1);

    auto *readable = new VexarinReadableWidth(
        column, QMargins(bodyPadding, bodyPadding, bodyPadding, bodyPadding));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("vexarin-auth-delete-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(readable);
    outer->addWidget(scroll, 1);

    connect(&controller, &VexarinAuthController::changed, this, &VexarinDeleteAccountScreen::rebuild);
    rebuild();
}

void VexarinDeleteAccountScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page is pushed after it is made: only now is it known whether there is a page to go back to.
    rebuild();
}

bool VexarinDeleteAccountScreen::canDelete() const
{
    return m_confirmed;
}

void VexarinDeleteAccountScreen::rebuild()
{
    const VexarinAuthLocalizations &t = *m_texts;
    const bool busy = m_controller.busy();
    const bool over = m_done || m_linkSent;
    m_back->setVisible([this] {
        const VexarinNavigator *navigator = VexarinNavigator::of(this);
        return navigator && navigator->canPop();
    }());
    vexarinShowBanner(m_notice,
                      m_done ? std::optional(t.deleteDone()) : m_linkSent ? std::optional(t.deleteLinkSent()) : std::nullopt,
                      false);
    m_form->setVisible(!over);
    vexarinShowBanner(m_banner, vexarinFailureText(t, m_failure, m_productName), true);
    if (m_password)
        m_password->setErrorText(vexarinFieldError(m_failure, QStringLiteral("password")));
    m_delete->setBusy(busy);
    if (!busy)
        m_delete->setEnabled(canDelete());
}

void VexarinDeleteAccountScreen::deleteAccount()
{
    if (m_done || m_linkSent || m_controller.busy())
        return;
    if (m_password && !m_password->validate())
        return;
    if (!canDelete())
        return;
    askToDelete();
}

QCoro::Task<> VexarinDeleteAccountScreen::askToDelete()
{
    QPointer<VexarinDeleteAccountScreen> self(this);
    // Taken before the wait: a deletion signs the session out before its answer is handed back, and
    // whatever the host does on that may take this page away.
    const std::shared_ptr<std::function<void()>> onDeleted = m_onDeleted;
    std::optional<QString> password;
    if (m_hasPassword)
        password = m_password->text();
    const VexarinAuthOutcomePtr outcome = co_await m_controller.deleteAccount(false, password);
    const bool linkSent = VexarinAuthController::isDeletionLinkSent(outcome);
    const bool deleted = outcome && !outcome->as<VexarinAuthFailure>() && !linkSent;
    if (self && outcome) {
        if (m_password)
            m_password->clear();
        m_failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome);
        m_linkSent = linkSent;
        m_done = deleted;
        rebuild();
    }
    if (deleted && *onDeleted) {
        // Once: the callback is taken out before it runs.
        const std::function<void()> callback = std::exchange(*onDeleted, {});
        callback();
    }
}
