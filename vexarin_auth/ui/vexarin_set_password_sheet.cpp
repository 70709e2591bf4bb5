#include "vexarin_auth/ui/vexarin_set_password_sheet.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/state/vexarin_auth_controller.h"
#include "vexarin_auth/ui/vexarin_auth_button.h"
#include "vexarin_auth/ui/vexarin_auth_field.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_screen_parts.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_auth/ui/vexarin_auth_validators.h"
#include "vexarin_auth/ui/vexarin_password_field.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int sheetMargin = 24;

// A scroll area as tall as its content wants, so that the sheet grows with the content and
// scrolls only once the window is too short for it.
class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget *content)
    {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QWidget *content = widget();
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }

protected:
    // A banner or an error line that appears changes only the content's own layout, which stops at
    // the scroll area: pass the change on, so that the sheet grows instead of scrolling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

std::optional<QString> deliverable(const std::optional<QString> &email)
{
    if (!email)
        return std::nullopt;
    const QString address = email->trimmed();
    // A masked or partial address cannot receive the link: ask for it instead.
    if (address.isEmpty() || !address.contains(u'@') || address.contains(u'*'))
        return std::nullopt;
    return address;
}

std::shared_ptr<const VexarinAuthLocalizations> textsFor(QWidget *context,
                                                         std::shared_ptr<const VexarinAuthLocalizations> texts)
{
    if (texts)
        return texts;
    if (const VexarinAuthScope *scope = context ? VexarinAuthScope::maybeOf(context) : nullptr)
        return scope->sharedTexts();
    return std::make_shared<const VexarinAuthLocalizations>(
        VexarinAuthLocalizations::forLocale(context ? context->locale() : QLocale()));
}

QCoro::Task<QVariant> runSheet(QWidget *context, VexarinSetPasswordSheet *content)
{
    auto *sheet = new VexarinSheet(context);
    sheet->setObjectName(QStringLiteral("vexarin-auth-password-sheet"));
    auto *padded = new QWidget;
    auto *margins = new QVBoxLayout(padded);
    margins->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);
    margins->addWidget(content);
    sheet->setContent(new FittingScrollArea(padded));
    QObject::connect(content, &VexarinSetPasswordSheet::saved, sheet, [sheet] { sheet->finish(true); });
    co_return co_await sheet->run();
}

} // namespace

VexarinSetPasswordSheet::VexarinSetPasswordSheet(VexarinAuthController &controller, std::optional<QString> email,
                                                 std::optional<bool> hasPassword, bool passwordless,
                                                 std::shared_ptr<const VexarinAuthLocalizations> texts, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_texts(texts ? std::move(texts) : std::make_shared<const VexarinAuthLocalizations>()),
      m_mode(passwordless ? Mode::passwordless : hasPassword == true ? Mode::change : Mode::set),
      m_knownEmail(deliverable(email)), m_banner(new VexarinAuthMessage), m_sentBanner(new VexarinAuthMessage)
{
    setObjectName(QStringLiteral("vexarin-auth-set-password"));
    const VexarinAuthLocalizations &t = *m_texts;
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *title = new QLabel(m_mode == Mode::passwordless ? t.passwordlessTitle()
                             : m_mode == Mode::change     ? t.changePasswordTitle()
                                                          : t.setPasswordTitle());
    title->setObjectName(QStringLiteral("vexarin-auth-set-password-title"));
    title->setWordWrap(true);
    title->setFont(theme.text[VexarinTextTheme::TitleLarge].font.resolve(title->font()));
    column->addWidget(title);
    if (m_mode == Mode::passwordless) {
        auto *body = new QLabel(t.passwordlessBody());
        body->setWordWrap(true);
        column->addWidget(body);
    }
    m_banner->setVisible(false);
    column->addWidget(m_banner);
    m_sentBanner->setObjectName(QStringLiteral("vexarin-auth-set-password-link-sent"));
    m_sentBanner->setVisible(false);
    column->addWidget(m_sentBanner);

    if (m_mode == Mode::passwordless) {
        if (!m_knownEmail) {
            m_email = vexarinEmailField(t, QStringLiteral("vexarin-auth-passwordless-email"));
            m_email->setTextInputAction(VexarinAuthField::Action::done);
            m_email->setOnSubmitted([this] { sendLink(); });
            column->addWidget(m_email);
        }
        m_sendLinkButton = new VexarinSubmitButton(t.sendSetPasswordLink(),
                                                   QStringLiteral("vexarin-auth-send-set-password-link"),
                                                   [this] { sendLink(); });
        column->addWidget(m_sendLinkButton);
    } else {
        if (m_mode == Mode::change) {
            m_current = new VexarinPasswordField(t, t.currentPassword(), QStringLiteral("vexarin-auth-current-password"));
            m_current->setAutofillHints({QStringLiteral("password")});
            // Blank characters are characters: an all-blank password must be accepted here too.
            m_current->setValidator([&t](const QString &text) -> std::optional<QString> {
                if (text.isEmpty())
                    return t.required();
                return std::nullopt;
            });
            column->addWidget(m_current);
        }
        m_password = new VexarinPasswordField(t, t.newPassword(), QStringLiteral("vexarin-auth-password"));
        m_password->setAutofillHints({QStringLiteral("newPassword")});
        m_password->setValidator([this, &t](const QString &text) {
            const auto &server = m_controller.serverConfig();
            return validateNewPassword(t, text, server ? server->passwordMinLength : 8);
        });
        column->addWidget(m_password);
        m_confirm = new VexarinPasswordField(t, t.confirmPassword(), QStringLiteral("vexarin-auth-password-confirm"));
        m_confirm->setAutofillHints({QStringLiteral("newPassword")});
        m_confirm->setValidator([this, &t](const QString &text) -> std::optional<QString> {
            if (text != m_password->text())
                return t.passwordsDontMatch();
            return std::nullopt;
        });
        m_confirm->setTextInputAction(VexarinAuthField::Action::done);
        m_confirm->setOnSubmitted([this] { save(); });
        column->addWidget(m_confirm);
        m_submit = new VexarinSubmitButton(t.savePassword(), QStringLiteral("vexarin-auth-submit"), [this] { save(); });
        column->addWidget(m_submit);
        if (m_mode == Mode::set) {
            m_linkButton = new VexarinAuthButton(t.sendSetPasswordLink(), VexarinAuthButton::Kind::text);
            m_linkButton->setObjectName(QStringLiteral("vexarin-auth-send-set-password-link"));
            column->addWidget(m_linkButton, 0, Qt::AlignHCenter);
            connect(m_linkButton, &QPushButton::clicked, this, [this] { sendLink(); });
        }
    }

    connect(&controller, &VexarinAuthController::changed, this, &VexarinSetPasswordSheet::rebuild);
    rebuild();
}

void VexarinSetPasswordSheet::rebuild()
{
    const VexarinAuthLocalizations &t = *m_texts;
    const bool busy = m_controller.busy();
    const bool weak = m_failure && m_failure->reason == VexarinAuthFailureReason::weakPassword;
    vexarinShowBanner(m_banner, weak ? std::nullopt : vexarinFailureText(t, m_failure), true);
    vexarinShowBanner(m_sentBanner, m_linkSent, false);
    if (m_email)
        m_email->setVisible(!m_linkSent);
    if (m_sendLinkButton) {
        m_sendLinkButton->setBusy(busy);
        if (!busy)
            m_sendLinkButton->setEnabled(!m_linkSent);
    }
    if (m_current)
        m_current->setErrorText(vexarinFieldError(m_failure, QStringLiteral("current_password")));
    if (m_password)
        m_password->setErrorText(weak ? vexarinFailureText(t, m_failure)
                                      : vexarinFieldError(m_failure, QStringLiteral("password")));
    if (m_submit)
        m_submit->setBusy(busy);
    if (m_linkButton)
        m_linkButton->setEnabled(!busy && !m_linkSent);
}

void VexarinSetPasswordSheet::save()
{
    // Enter in the confirmation reaches here while the button is disabled: one request at a time.
    if (m_mode == Mode::passwordless || m_controller.busy())
        return;
    VexarinAuthForm form;
    if (m_current)
        form.add(m_current);
    form.add(m_password);
    form.add(m_confirm);
    if (!form.validate())
        return;
    savePassword();
}

void VexarinSetPasswordSheet::sendLink()
{
    if (m_linkSent || m_controller.busy())
        return;
    if (m_mode == Mode::passwordless && m_email && !m_email->validate())
        return;
    mailLink();
}

QCoro::Task<> VexarinSetPasswordSheet::savePassword()
{
    QPointer<VexarinSetPasswordSheet> self(this);
    std::optional<QString> current;
    if (m_mode == Mode::change)
        current = m_current->text();
    const QString password = m_password->text();
    const VexarinAuthOutcomePtr outcome = co_await m_controller.setPassword(current, password);
    if (!self || !outcome)
        co_return;
    if (outcome->as<VexarinAuthDone>()) {
        emit saved();
        co_return;
    }
    m_failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome);
    m_linkSent.reset();
    rebuild();
}

QCoro::Task<> VexarinSetPasswordSheet::mailLink()
{
    QPointer<VexarinSetPasswordSheet> self(this);
    VexarinAuthOutcomePtr outcome;
    if (m_mode == Mode::passwordless) {
        const QString email = m_knownEmail ? *m_knownEmail : m_email->text();
        outcome = co_await m_controller.forgotPassword(email);
    } else {
        outcome = co_await m_controller.sendSetPasswordLink();
    }
    if (!self || !outcome)
        co_return;
    m_failure = std::dynamic_pointer_cast<const VexarinAuthFailure>(outcome);
    m_linkSent = outcome->as<VexarinAuthDone>() ? std::optional(m_texts->setPasswordLinkSent()) : std::nullopt;
    rebuild();
}

QCoro::Task<bool> showVexarinSetPasswordSheet(QWidget *context, VexarinAuthController &controller,
                                              std::optional<bool> hasPassword,
                                              std::shared_ptr<const VexarinAuthLocalizations> texts)
{
    auto *content = new VexarinSetPasswordSheet(controller, std::nullopt, hasPassword, false,
                                                textsFor(context, std::move(texts)));
    const QVariant result = co_await runSheet(context, content);
    co_return result.isValid() && result.toBool();
}

QCoro::Task<> showVexarinPasswordlessSheet(QWidget *context, VexarinAuthController &controller,
                                           std::optional<QString> email,
                                           std::shared_ptr<const VexarinAuthLocalizations> texts)
{
    auto *content = new VexarinSetPasswordSheet(controller, std::move(email), std::nullopt, true,
                                                textsFor(context, std::move(texts)));
    co_await runSheet(context, content);
}
