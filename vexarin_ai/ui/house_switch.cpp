#include "vexarin_ai/ui/house_switch.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// A check box to a reader, unavailable while held as it is while disabled; its only action toggles it.
class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(HouseSwitch *toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return toggle()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = toggle()->isChecked();
        if (toggle()->isHeld())
            state.disabled = true;
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (toggle()->isEnabled() && !toggle()->isHeld())
            names.append(toggleAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == toggleAction())
            toggle()->click();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    HouseSwitch *toggle() const { return static_cast<HouseSwitch *>(widget()); }
};

QAccessibleInterface *switchFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(HouseSwitch::staticMetaObject.className()))
        if (auto *toggle = qobject_cast<HouseSwitch *>(object))
            return new SwitchAccessible(toggle);
    return nullptr;
}

} // namespace

HouseSwitch::HouseSwitch(QWidget *parent) : QAbstractButton(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(switchFactory);
        return true;
    }();
    (void)accessible;
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HouseSwitch::sizeHint() const
{
    return QSize(52, 32);
}

void HouseSwitch::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    update();
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void HouseSwitch::nextCheckState()
{
    // Every way of toggling (a click, Space, a reader's action, the row's texts) comes through here.
    if (!m_held)
        QAbstractButton::nextCheckState();
}

QRectF HouseSwitch::thumbRect() const
{
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    const qreal size = on ? track.height() - 8 : track.height() - 16;
    // On is towards the row's end, where its texts read to.
    const bool atRight = on != isRightToLeft();
    const qreal centreX = atRight ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    return QRectF(centreX - size / 2, track.center().y() - size / 2, size, size);
}

void HouseSwitch::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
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
    if (!isEnabled() || m_held) {
        fill.setAlphaF(0.12);
        border.setAlphaF(0.12);
        thumb = c.onSurface;
        thumb.setAlphaF(on ? 0.6 : 0.38);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(thumbRect());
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
        m_picture = new QLabel(this);
        m_picture->setPixmap(icon);
        row->addWidget(m_picture, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_heading = vexarinPlainLabel(title, this);
    m_heading->setWordWrap(true);
    m_heading->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    texts->addWidget(m_heading);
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

void HouseSwitchRow::setHeld(bool held)
{
    m_switch->setHeld(held);
    // The texts take no focus: disabled, they only turn grey.
    for (QLabel *label : {m_picture, m_heading, m_subtitle})
        if (label)
            label->setEnabled(!held);
}

void HouseSwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_switch->isEnabled() && !m_switch->isHeld()
        && rect().contains(event->position().toPoint()))
        m_switch->click();
    QWidget::mouseReleaseEvent(event);
}

} // namespace lumaroq
