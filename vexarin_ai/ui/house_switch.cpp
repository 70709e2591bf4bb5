#include "vexarin_ai/ui/house_switch.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lumaroq {

HouseSwitch::HouseSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HouseSwitch::sizeHint() const
{
    return QSize(52, 32);
}

void HouseSwitch::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const TonalScheme &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    QColor fill = on ? c.primary : c.surfaceContainerHighest;
    QColor border = on ? c.primary : c.outline;
    QColor thumb = on ? c.onPrimary : c.outline;
    if (!isEnabled()) {
        fill.setAlphaF(on ? 0.12 : 0.12);
        border.setAlphaF(0.12);
        thumb = c.onSurface;
        thumb.setAlphaF(on ? 0.6 : 0.38);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    const qreal size = on ? track.height() - 8 : track.height() - 16;
    const qreal centreX = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(centreX, track.center().y()), size / 2, size / 2);
}

HouseSwitchRow::HouseSwitchRow(const QString &key, const QPixmap &icon, const QString &title,
                               const QString &subtitle, bool on, QWidget *parent)
    : QWidget(parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(16);
    if (!icon.isNull()) {
        auto *picture = new QLabel(this);
        picture->setPixmap(icon);
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = vexarinPlainLabel(title, this);
    heading->setWordWrap(true);
    heading->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    texts->addWidget(heading);
    m_subtitle = vexarinPlainLabel(subtitle, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
    setTextColour(m_subtitle, &TonalScheme::onSurfaceVariant);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new HouseSwitch(this);
    m_switch->setObjectName(key);
    // The switch shows no text: a reader that reaches it would meet it without a name.
    m_switch->setAccessibleName(title);
    m_switch->setChecked(on);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

void HouseSwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_switch->isEnabled() && rect().contains(event->position().toPoint()))
        m_switch->click();
    QWidget::mouseReleaseEvent(event);
}

} // namespace lumaroq
