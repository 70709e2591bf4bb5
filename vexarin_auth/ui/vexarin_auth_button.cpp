#include "vexarin_auth/ui/vexarin_auth_button.h"

#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVariantAnimation>

namespace {

constexpr int spinnerSize = 20;
constexpr qreal spinnerStroke = 2;
constexpr int sidePadding = 16;

QColor faded(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

const VexarinButtonStyle &styleOf(const VexarinAuthTheme &theme, VexarinAuthButton::Kind kind)
{
    switch (kind) {
    case VexarinAuthButton::Kind::filled:
        return theme.filledButton;
    case VexarinAuthButton::Kind::outlined:
        return theme.outlinedButton;
    case VexarinAuthButton::Kind::text:
        break;
    }
    return theme.textButton;
}

} // namespace

VexarinAuthButton::VexarinAuthButton(const QString &label, Kind kind, QWidget *parent)
    : QPushButton(label, parent), m_kind(kind)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so that the ring shows only where the keyboard went.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(kind == Kind::text ? QSizePolicy::Maximum : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VexarinAuthButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    if (busy && !m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1000);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            update();
        });
    }
    if (m_spin) {
        if (busy)
            m_spin->start();
        else
            m_spin->stop();
    }
    update();
}

void VexarinAuthButton::setDestructive(bool on)
{
    m_destructive = on;
    update();
}

QSize VexarinAuthButton::sizeHint() const
{
    const VexarinButtonStyle style = styleOf(VexarinAuthTheme::of(this), m_kind);
    const QFontMetrics metrics(font());
    QSize s(metrics.horizontalAdvance(text()) + 2 * sidePadding, std::max(40, metrics.height() + 16));
    if (m_kind == Kind::text)
        s = QSize(metrics.horizontalAdvance(text()) + 24, std::max(36, metrics.height() + 12));
    if (style.minimumSize)
        s = s.expandedTo(*style.minimumSize);
    return s;
}

QSize VexarinAuthButton::minimumSizeHint() const
{
    const VexarinButtonStyle style = styleOf(VexarinAuthTheme::of(this), m_kind);
    QSize s(sidePadding * 2, sizeHint().height());
    if (style.minimumSize)
        s = s.expandedTo(*style.minimumSize);
    return s;
}

QColor VexarinAuthButton::background(bool enabled) const
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    const VexarinButtonStyle &style = styleOf(theme, m_kind);
    // A disabled button looks disabled whatever its kind, so its faded label never sits on red.
    if (!enabled && m_kind == Kind::filled)
        return faded(theme.colors.onSurface, 0.12);
    if (m_kind == Kind::filled && m_destructive)
        return theme.colors.error;
    return style.background.value_or(Qt::transparent);
}

QColor VexarinAuthButton::foreground(bool enabled) const
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    const VexarinButtonStyle &style = styleOf(theme, m_kind);
    if (!enabled)
        return faded(theme.colors.onSurface, 0.38);
    if (m_destructive)
        return m_kind == Kind::filled ? theme.colors.onError : theme.colors.error;
    return style.foreground.value_or(theme.colors.primary);
}

void VexarinAuthButton::paintEvent(QPaintEvent *)
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    const VexarinButtonStyle &style = styleOf(theme, m_kind);
    VexarinCutBorder shape = style.shape.value_or(VexarinCutBorder{.cut = 8});
    const QRectF r = QRectF(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A busy button keeps its colours: it is disabled only so that it cannot be pressed again.
    const bool looksEnabled = isEnabled() || m_busy;
    const QColor fill = background(looksEnabled);
    const QColor content = foreground(looksEnabled);
    if (!looksEnabled && !shape.side.none)
        shape.side.color = faded(theme.colors.onSurface, 0.12);
    shape.fill(&painter, r, fill);
    if (isEnabled()) {
        qreal veil = isDown() ? 0.12 : underMouse() ? 0.08 : 0.0;
        if (veil > 0)
            painter.fillPath(shape.path(r), faded(content, veil));
    }
    if (hasFocus() && isEnabled()) {
        const bool onFill = fill.alpha() == 255;
        const VexarinCutBorder ring{.cut = shape.cut, .side = {.color = onFill ? faded(content, 0.8) : theme.colors.primary, .width = 2}};
        ring.paint(&painter, onFill ? r.adjusted(2, 2, -2, -2) : r);
    }
    if (m_busy) {
        const QRectF box(r.center().x() - spinnerSize / 2.0, r.center().y() - spinnerSize / 2.0, spinnerSize, spinnerSize);
        QPen pen(content, spinnerStroke);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const qreal inset = spinnerStroke / 2;
        painter.drawArc(box.adjusted(inset, inset, -inset, -inset), int(-m_angle * 16), 270 * 16);
        return;
    }
    const int padding = m_kind == Kind::text ? 8 : sidePadding;
    paintContent(painter, r.adjusted(padding, 0, -padding, 0), content);
}

void VexarinAuthButton::paintContent(QPainter &painter, const QRectF &box, const QColor &content)
{
    painter.setPen(content);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(box.width()));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void VexarinAuthButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        updateGeometry();
}
