#include "vexarin_ai/features/chat/composer/recording_indicator.h"

#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace lumaroq {

namespace {

constexpr int kDot = 10;
constexpr int kDotRoom = 18;

bool animationsOff()
{
    // The platform's switch for the user interface's animations as Qt reads it.
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

} // namespace

RecordingIndicator::RecordingIndicator(const AppLocalizations &l10n, VoiceInputController &voice, QWidget *parent)
    : QWidget(parent), m_voice(voice), m_elapsed(new QLabel(this)), m_cancel(new QToolButton(this)),
      m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("voice-recording"));
    const AppTheme theme = HouseStyle::themeOf(this);
    m_elapsed->setObjectName(QStringLiteral("voice-elapsed"));
    // Qt 6.4 cannot ask a font for tabular figures: the monospace family keeps the time from jumping.
    QFont figures = theme.text[VexarinTextTheme::LabelLarge].font;
    figures.setFamily(QStringLiteral("JetBrains Mono"));
    m_elapsed->setFont(figures);
    m_elapsed->setText(formatRecordingTime(voice.elapsed()));
    m_cancel->setObjectName(QStringLiteral("voice-cancel"));
    m_cancel->setToolTip(l10n.strings.cancel() + QStringLiteral(" (Esc)"));
    m_cancel->setAutoRaise(true);
    setThemeIcon(m_cancel, LineIcon::Close, &TonalScheme::onSurfaceVariant, 16);
    m_cancel->setIconSize(QSize(16, 16));
    m_cancel->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kDotRoom + 4, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_elapsed);
    row->addWidget(m_cancel);
    row->addStretch(1);

    m_pulse->setStartValue(1.0);
    m_pulse->setEndValue(0.25);
    m_pulse->setDuration(pulseMs);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    // Back and forth without end: each run turns the direction round.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    connect(&voice, &VoiceInputController::elapsedChanged, this,
            [this](std::chrono::milliseconds elapsed) { m_elapsed->setText(formatRecordingTime(elapsed)); });
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_voice.cancel(); });
}

void RecordingIndicator::showEvent(QShowEvent *)
{
    if (!animationsOff())
        m_pulse->start();
}

void RecordingIndicator::hideEvent(QHideEvent *)
{
    m_pulse->stop();
    m_opacity = 1.0;
}

void RecordingIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor dot = HouseStyle::themeOf(this).colors.error;
    dot.setAlphaF(m_opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QRectF((kDotRoom - kDot) / 2.0 + 2, (height() - kDot) / 2.0, kDot, kDot));
}

} // namespace lumaroq
