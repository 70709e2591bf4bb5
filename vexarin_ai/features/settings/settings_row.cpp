#include "vexarin_ai/features/settings/settings_row.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QPainter>
#include <QStyle>

namespace lumaroq {

namespace {

constexpr int kIconSize = 22;
constexpr int kChevronSize = 18;
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kGap = 16;
constexpr int kLineGap = 2;
constexpr int kMinHeight = 56;
constexpr qreal kCut = 8;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeading | Qt::AlignTop;

} // namespace

SettingsRow::SettingsRow(const QString &key, LineIcon icon, const QString &title, const QString &subtitle,
                         QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle)
{
    setObjectName(key);
    setText(title);
    setAccessibleName(title);
    if (!subtitle.isEmpty())
        setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTappable(true);
}

void SettingsRow::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void SettingsRow::setChevron(bool on)
{
    m_chevron = on;
    updateGeometry();
    update();
}

void SettingsRow::setTappable(bool on)
{
    m_tappable = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, on);
    update();
}

QFont SettingsRow::titleFont() const
{
    return HouseStyle::themeOf(this).text[VexarinTextTheme::BodyLarge].font;
}

QFont SettingsRow::subtitleFont() const
{
    return HouseStyle::themeOf(this).text[VexarinTextTheme::BodyMedium].font;
}

int SettingsRow::textWidthFor(int width) const
{
    const int trailing = m_chevron ? kGap + kChevronSize : 0;
    return std::max(1, width - kPadX - kIconSize - kGap - trailing - kPadX);
}

QSize SettingsRow::sizeHint() const
{
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(text());
    const int subtitleWidth = QFontMetrics(subtitleFont()).horizontalAdvance(m_subtitle);
    const int trailing = m_chevron ? kGap + kChevronSize : 0;
    const int width = kPadX + kIconSize + kGap + std::min(480, std::max(titleWidth, subtitleWidth)) + trailing + kPadX;
    return {width, heightForWidth(width)};
}

QSize SettingsRow::minimumSizeHint() const
{
    const int trailing = m_chevron ? kGap + kChevronSize : 0;
    return {kPadX + kIconSize + kGap + 40 + trailing + kPadX, kMinHeight};
}

int SettingsRow::heightForWidth(int width) const
{
    const int textWidth = textWidthFor(width);
    int height = QFontMetrics(titleFont()).boundingRect(0, 0, textWidth, 10000, kTextFlags, text()).height();
    if (!m_subtitle.isEmpty())
        height += kLineGap
            + QFontMetrics(subtitleFont()).boundingRect(0, 0, textWidth, 10000, kTextFlags, m_subtitle).height();
    return std::max(kMinHeight, height + 2 * kPadY);
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_tappable && (isDown() || underMouse() || hasFocus())) {
        QColor ink = theme.colors.onSurface;
        ink.setAlphaF(isDown() ? 0.12 : hasFocus() && !underMouse() ? 0.10 : 0.06);
        VexarinCutBorder {.cut = kCut}.fill(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ink);
    }
    const bool error = m_tone == Tone::error;
    const QColor titleColour = error ? theme.colors.error : theme.colors.onSurface;
    const QColor mutedColour = error ? theme.colors.error : theme.colors.onSurfaceVariant;
    // Laid out from the left, then mirrored for right-to-left languages.
    const auto visual = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };

    const int textWidth = textWidthFor(width());
    const QFont title = titleFont();
    const QFont subtitle = subtitleFont();
    const int titleHeight = QFontMetrics(title).boundingRect(0, 0, textWidth, 10000, kTextFlags, text()).height();
    const int subtitleHeight = m_subtitle.isEmpty()
        ? 0
        : kLineGap + QFontMetrics(subtitle).boundingRect(0, 0, textWidth, 10000, kTextFlags, m_subtitle).height();
    const int top = std::max(kPadY, (height() - titleHeight - subtitleHeight) / 2);

    paintLineIcon(p, m_icon, visual(QRect(kPadX, (height() - kIconSize) / 2, kIconSize, kIconSize)), mutedColour);
    const int left = kPadX + kIconSize + kGap;
    p.setFont(title);
    p.setPen(titleColour);
    p.drawText(visual(QRect(left, top, textWidth, titleHeight)), kTextFlags, text());
    if (!m_subtitle.isEmpty()) {
        p.setFont(subtitle);
        p.setPen(mutedColour);
        p.drawText(visual(QRect(left, top + titleHeight + kLineGap, textWidth, subtitleHeight - kLineGap)), kTextFlags,
                   m_subtitle);
    }
    if (m_chevron) {
        const QRect box(width() - kPadX - kChevronSize, (height() - kChevronSize) / 2, kChevronSize, kChevronSize);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        paintLineIcon(p, rtl ? LineIcon::ChevronLeft : LineIcon::ChevronRight, visual(box), theme.colors.onSurfaceVariant);
    }
}

} // namespace lumaroq
