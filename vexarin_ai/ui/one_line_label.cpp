#include "vexarin_ai/ui/one_line_label.h"

#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace lumaroq {

OneLineLabel::OneLineLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    updateTip();
}

void OneLineLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    updateTip();
    update();
}

QString OneLineLabel::placedText() const
{
    return ownDirection(m_text, layoutDirection());
}

QString OneLineLabel::shownText() const
{
    return fontMetrics().elidedText(placedText(), Qt::ElideRight, width());
}

QSize OneLineLabel::sizeHint() const
{
    // The whole-pixel advance is rounded, often down: a label given just that width would elide its own text.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(placedText()))), fontMetrics().height()};
}

QSize OneLineLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height()};
}

void OneLineLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading, shownText());
}

void OneLineLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTip();
}

void OneLineLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        updateTip();
    }
}

void OneLineLabel::updateTip()
{
    vexarinSetPlainToolTip(this, shownText() == placedText() ? QString() : m_text);
}

} // namespace lumaroq
