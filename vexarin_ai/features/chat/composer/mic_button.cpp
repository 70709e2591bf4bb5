#include "vexarin_ai/features/chat/composer/mic_button.h"

#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace lumaroq {

MicButton::MicButton(const AppLocalizations &l10n, VoiceInputController &voice, QWidget *parent)
    : QWidget(parent), m_l10n(l10n), m_voice(voice), m_button(new QToolButton(this)), m_ring(new ProgressRing(18, this))
{
    m_button->setObjectName(QStringLiteral("voice-mic"));
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(20, 20));
    m_button->setFixedSize(36, 36);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->installEventFilter(this);
    m_ring->setObjectName(QStringLiteral("voice-uploading"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button, 0, Qt::AlignCenter);
    row->addWidget(m_ring, 0, Qt::AlignCenter);
    setFixedSize(36, 36);

    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(longPress);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        m_held = true;
        if (m_voice.state() != VoiceState::recording)
            m_voice.start();
    });
    connect(m_button, &QToolButton::clicked, this, &MicButton::tap);
    onThemeChange(this, [this](const AppTheme &) { refresh(); });
}

void MicButton::tap()
{
    if (m_voice.state() == VoiceState::recording)
        m_voice.stop();
    else
        m_voice.start();
}

void MicButton::refresh()
{
    const VoiceState state = m_voice.state();
    const bool uploading = state == VoiceState::uploading;
    m_button->setVisible(!uploading);
    m_ring->setVisible(uploading);
    const AppTheme theme = HouseStyle::themeOf(this);
    const bool recording = state == VoiceState::recording;
    m_button->setIcon(recording ? lineIcon(LineIcon::StopCircle, theme.colors.error, 20)
                                : lineIcon(LineIcon::Mic, theme.colors.onSurfaceVariant, 20));
    m_button->setToolTip(recording ? m_l10n.strings.stopRecording() : m_l10n.strings.voiceInputDesktop());
}

bool MicButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_button)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_held = false;
            m_holdTimer.start();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_holdTimer.stop();
            if (m_held) {
                // The end of holding to talk sends the take; the button must not see a click too.
                m_held = false;
                m_button->setDown(false);
                m_voice.stop();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}


} // namespace lumaroq
