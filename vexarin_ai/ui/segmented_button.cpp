#include "vexarin_ai/ui/segmented_button.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QPainter>
#include <QPainterPath>

namespace lumaroq {

namespace {

constexpr int kHeight = 40;
constexpr int kIconSize = 18;
constexpr int kGap = 8;
constexpr int kPadX = 16;

QFont labelFont(const QWidget *w)
{
    return HouseStyle::themeOf(w).text[VexarinTextTheme::LabelLarge].font;
}

} // namespace

// One segment: its icon and label over the fill its owner paints.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(SegmentedButton *owner, const SegmentedButton::Segment &segment, int index)
        : QAbstractButton(owner), m_owner(owner), m_icon(segment.icon), m_index(index)
    {
        setObjectName(segment.key);
        setText(segment.label);
        setAccessibleName(segment.label);
        setCheckable(true);
        // A choice of one: a reader meets radio buttons, and Tab enters the row at the chosen one.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    int naturalWidth() const
    {
        // A few pixels to spare, so that rounding never elides a label that fits.
        return kPadX + kIconSize + kGap + QFontMetrics(labelFont(this)).horizontalAdvance(text()) + 4 + kPadX;
    }

protected:
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(m_owner->outline().translated(-pos()));
        if (isChecked())
            p.fillRect(rect(), theme.colors.secondaryContainer);
        if (isDown() || underMouse() || hasFocus()) {
            QColor ink = theme.colors.onSurface;
            ink.setAlphaF(isDown() ? 0.12 : hasFocus() && !underMouse() ? 0.10 : 0.06);
            p.fillRect(rect(), ink);
        }
        const QColor ink = isChecked() ? theme.colors.onSecondaryContainer : theme.colors.onSurface;
        const QFont font = labelFont(this);
        const QFontMetrics metrics(font);
        const int room = std::max(0, width() - 2 * kPadX - kIconSize - kGap);
        const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
        const int contentWidth = kIconSize + kGap + metrics.horizontalAdvance(label);
        int left = (width() - contentWidth) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect icon(left, (height() - kIconSize) / 2, kIconSize, kIconSize);
        QRect words(left + kIconSize + kGap, 0, contentWidth - kIconSize - kGap, height());
        if (rtl) {
            icon.moveLeft(width() - icon.right() - 1);
            words.moveLeft(width() - words.right() - 1);
        }
        paintLineIcon(p, m_icon, icon, ink);
        // The divider on the segment's leading edge, over any fill of its neighbour.
        if (m_index > 0) {
            p.setClipping(false);
            p.setPen(QPen(theme.colors.outline, 1));
            const qreal x = rtl ? width() - 0.5 : 0.5;
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
        p.setFont(font);
        p.setPen(ink);
        p.drawText(words, Qt::AlignVCenter | Qt::AlignLeading, label);
    }

private:
    SegmentedButton *m_owner;
    LineIcon m_icon;
    int m_index;
};

SegmentedButton::SegmentedButton(const QString &key, QList<Segment> segments, int selected, QWidget *parent)
    : QWidget(parent), m_selected(selected)
{
    setObjectName(key);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < segments.size(); ++i) {
        auto *button = new SegmentButton(this, segments[i], i);
        button->setChecked(i == selected);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (i != m_selected)
                emit chosen(i);
        });
        // A reader's toggle checks a segment without a click: it is a choice like a click, and the check stays with
        // the owner's selection until the owner follows it.
        connect(button, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (!on || i == m_selected)
                return;
            setSelected(m_selected);
            emit chosen(i);
        });
        m_buttons.append(button);
    }
}

void SegmentedButton::setSelected(int index)
{
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    update();
}

QSize SegmentedButton::sizeHint() const
{
    int widest = 0;
    for (QAbstractButton *b : m_buttons)
        widest = std::max(widest, static_cast<SegmentButton *>(b)->naturalWidth());
    return {widest * int(m_buttons.size()), kHeight};
}

void SegmentedButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SegmentedButton::place()
{
    const int n = int(m_buttons.size());
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        const int left = width() * i / n;
        const int right = width() * (i + 1) / n;
        QRect box(left, 0, right - left, height());
        if (layoutDirection() == Qt::RightToLeft)
            box.moveLeft(width() - box.right() - 1);
        m_buttons[i]->setGeometry(box);
    }
}

QPainterPath SegmentedButton::outline() const
{
    // Inside the stroke, so that a segment's fill leaves the outline whole.
    return HouseStyle::themeOf(this).buttonShape.path(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void SegmentedButton::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    theme.buttonShape.copyWith({.color = theme.colors.outline, .width = 1}).paint(&p, box);
}

} // namespace lumaroq
