#include "vexarin_auth/ui/vexarin_password_field.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_icons.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include <QAction>
#include <QEvent>

VexarinPasswordField::VexarinPasswordField(const VexarinAuthLocalizations &texts, const QString &label,
                                           const QString &key, QWidget *parent)
    : VexarinAuthField(label, key, parent), m_showText(texts.showPassword()), m_hideText(texts.hidePassword()),
      m_toggle(new QAction(this))
{
    m_toggle->setObjectName(key + QStringLiteral("-toggle"));
    edit()->addAction(m_toggle, QLineEdit::TrailingPosition);
    // Hidden input already keeps the platform's completion and correction away from the text.
    edit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                Qt::ImhSensitiveData);
    connect(m_toggle, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    setObscured(true);
}

void VexarinPasswordField::setObscured(bool on)
{
    m_obscured = on;
    edit()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    showToggle();
}

void VexarinPasswordField::showToggle()
{
    // Hidden: an open eye offers to show; shown: a crossed-out eye offers to hide.
    const QColor color = VexarinAuthTheme::of(this).colors.muted;
    m_toggle->setIcon(vexarin_auth_icons::eyeIcon(color, !m_obscured));
    m_toggle->setText(m_obscured ? m_showText : m_hideText);
    m_toggle->setToolTip(m_obscured ? m_showText : m_hideText);
}

void VexarinPasswordField::changeEvent(QEvent *event)
{
    VexarinAuthField::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showToggle();
}
