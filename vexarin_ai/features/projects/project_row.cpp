#include "vexarin_ai/features/projects/project_row.h"

#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QPainter>
#include <QStyle>

namespace lumaroq {

namespace {

constexpr int kIconSize = 18;
constexpr int kPadding = 10;
constexpr int kGap = 12;
constexpr qreal kCut = 8;

} // namespace

ProjectRow::ProjectRow(const QString &label, LineIcon icon, std::function<void()> onTap, bool muted,
                       std::optional<LineIcon> trailing, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_trailing(trailing), m_muted(muted)
{
    setText(label);
    vexarinSetPlainToolTip(this, label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
}

QSize ProjectRow::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int trailing = m_trailing ? kGap + kIconSize : 0;
    return {kPadding + kIconSize + kGap + textWidth + trailing + kPadding, height};
}

QSize ProjectRow::minimumSizeHint() const
{
    return {kPadding + kIconSize + kGap + kPadding, height};
}

void ProjectRow::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const VexarinCutBorder shape {.cut = kCut};
    if (isDown() || underMouse() || hasFocus()) {
        QColor ink = theme.colors.onSurface;
        ink.setAlphaF(isDown() ? 0.12 : hasFocus() && !underMouse() ? 0.10 : 0.06);
        shape.fill(&p, box, ink);
    }
    // Laid out from the left, then mirrored for right-to-left languages.
    const auto visual = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const QColor secondary = theme.colors.onSurfaceVariant;
    const int top = (height - kIconSize) / 2;
    paintLineIcon(p, m_icon, visual(QRect(kPadding, top, kIconSize, kIconSize)), secondary);

    int right = width() - kPadding;
    if (m_trailing) {
        right -= kIconSize;
        paintLineIcon(p, *m_trailing, visual(QRect(right, top, kIconSize, kIconSize)), secondary);
        right -= kGap;
    }
    const int left = kPadding + kIconSize + kGap;
    const QRect textBox = visual(QRect(left, 0, std::max(0, right - left), height));
    p.setFont(font());
    p.setPen(m_muted ? secondary : theme.colors.onSurface);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
               fontMetrics().elidedText(ownDirection(text(), layoutDirection()), Qt::ElideRight, textBox.width()));
}

} // namespace lumaroq
