#include "vexarin_ai/features/home/suggestion_group_chip.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QPainter>

namespace lumaroq {

namespace {

constexpr int chipHeight = 36;
constexpr int padding = 14;
constexpr int iconPx = 18;
constexpr int iconGap = 8;

QFont titleFont(const AppTheme &theme)
{
    QFont font = theme.text[VexarinTextTheme::LabelLarge].font;
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

SuggestionGroupChip::SuggestionGroupChip(LineIcon icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFont(titleFont(HouseStyle::themeOf(this)));
}

void SuggestionGroupChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SuggestionGroupChip::sizeHint() const
{
    return QSize(padding + iconPx + iconGap + fontMetrics().horizontalAdvance(text()) + padding, chipHeight);
}

void SuggestionGroupChip::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const TonalScheme &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = c.outlineVariant;
    if (m_selected) {
        border = c.primary;
    } else if (m_hovered) {
        border = c.primary;
        border.setAlphaF(0.5);
    }
    QColor fill = c.surface;
    if (m_selected) {
        fill = c.primary;
        fill.setAlphaF(0.08);
        // Laid over the surface, so that the chip stays opaque over whatever is behind it.
        VexarinCutBorder {.cut = 8}.fill(&p, QRectF(rect()), c.surface);
    }
    const QRectF box(rect());
    VexarinCutBorder shape {.cut = 8, .side = {.color = border, .width = 1.0}};
    shape.fill(&p, box, fill);
    if (hasFocus()) {
        VexarinCutBorder {.cut = 8, .side = {.color = c.primary, .width = 2.0}}.paint(&p, box);
    }

    const qreal top = (height() - iconPx) / 2.0;
    paintLineIcon(p, m_icon, QRectF(padding, top, iconPx, iconPx), c.primary);
    p.setPen(c.onSurface);
    p.setFont(font());
    p.drawText(QRectF(padding + iconPx + iconGap, 0, width() - padding * 2 - iconPx - iconGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SuggestionGroupChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SuggestionGroupChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace lumaroq
