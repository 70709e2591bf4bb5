#include "vexarin_ai/features/chat/message/thinking_block.h"

#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace lumaroq {

namespace {

constexpr qreal kHeaderCut = 8;
constexpr int kPadX = 6;
constexpr int kPadY = 4;
constexpr int kIcon = 16;
constexpr int kIconGap = 6;
constexpr int kChevron = 18;
constexpr int kRuleInset = 13;
constexpr int kRuleWidth = 2;
constexpr int kRuleTop = 4;
constexpr int kTextGap = 12;
constexpr int kSpaceBelow = 10;
constexpr qreal kTextLineHeight = 1.55;

// A head in profile with a thought inside it, drawn on a 24-unit grid.
void paintThinkingHead(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 24.0, r.height() / 24.0);
    QPainterPath head;
    head.moveTo(7, 21.5);
    head.lineTo(7, 16.6);
    head.cubicTo(4.6, 15.1, 3.4, 12.6, 3.4, 10);
    head.cubicTo(3.4, 5.6, 7, 2.4, 11.6, 2.4);
    head.cubicTo(15.9, 2.4, 19.1, 5.4, 19.4, 9.4);
    head.lineTo(21.2, 13.2);
    head.lineTo(19.4, 13.8);
    head.lineTo(19.4, 16.4);
    head.cubicTo(19.4, 17.4, 18.6, 18.1, 17.7, 18.1);
    head.lineTo(16, 18.1);
    head.lineTo(16, 21.5);
    QPen pen(color, 1.9);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(9.2, 9.6), 1.25, 1.25);
    p.drawEllipse(QPointF(12.6, 8.2), 1.6, 1.6);
    p.drawEllipse(QPointF(12.2, 12.0), 1.1, 1.1);
    p.restore();
}

void paintChevron(QPainter &p, const QRectF &r, const QColor &color, bool up)
{
    p.save();
    p.translate(r.topLeft());
    p.scale(r.width() / 24.0, r.height() / 24.0);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPointF points[] = {{7, up ? 14.5 : 9.5}, {12, up ? 9.5 : 14.5}, {17, up ? 14.5 : 9.5}};
    p.drawPolyline(points, 3);
    p.restore();
}

} // namespace

// The tappable row: its ink and hit shape are the house cut border.
class ThinkingBlock::Header : public QAbstractButton {
public:
    Header(const AppTheme &theme, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(theme.colors.onSurfaceVariant)
        , m_focus(theme.colors.primary)
    {
        setObjectName(QStringLiteral("thinking-toggle"));
        setFont(theme.text[VexarinTextTheme::LabelLarge].font);
        onThemeChange(this, [this](const AppTheme &now) {
            m_color = now.colors.onSurfaceVariant;
            m_focus = now.colors.primary;
            update();
        });
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

    void setState(const QString &label, bool expanded)
    {
        m_expanded = expanded;
        setText(label);
        setAccessibleName(label);
        updateGeometry();
        update();
    }
    bool pointsUp() const { return m_expanded; }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const int content = qMax(qMax(kIcon, kChevron), fm.height());
        return QSize(kPadX + kIcon + kIconGap + fm.horizontalAdvance(text()) + kChevron + kPadX, content + 2 * kPadY);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &pos) const override
    {
        return VexarinCutBorder::cutPath(QRectF(rect()), kHeaderCut).contains(QPointF(pos));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = VexarinCutBorder::cutPath(box, kHeaderCut);
        if (isDown() || underMouse()) {
            QColor ink = m_color;
            ink.setAlphaF(isDown() ? 0.12 : 0.08);
            p.fillPath(shape, ink);
        }
        if (hasFocus()) {
            p.setPen(QPen(m_focus, 1.5));
            p.drawPath(shape);
        }

        const QFontMetrics fm(font());
        const int mid = height() / 2;
        const auto place = [&](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const QRect icon = place(QRect(kPadX, mid - kIcon / 2, kIcon, kIcon));
        const int labelX = kPadX + kIcon + kIconGap;
        const int labelWidth = fm.horizontalAdvance(text());
        const QRect label = place(QRect(labelX, kPadY, labelWidth, height() - 2 * kPadY));
        const QRect chevron = place(QRect(labelX + labelWidth, mid - kChevron / 2, kChevron, kChevron));
        paintThinkingHead(p, icon, m_color);
        p.setPen(m_color);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
        paintChevron(p, chevron, m_color, m_expanded);
    }

private:
    QColor m_color;
    QColor m_focus;
    bool m_expanded = false;
};

// The thinking text beside its rule, as tall as the text at the width it is given. Without an outline
// variant in the theme the rule takes the on-background colour, which is the on-surface one here.
class ThinkingBlock::Body : public QWidget {
public:
    Body(const AppTheme &theme, QWidget *parent)
        : QWidget(parent)
        , m_color(theme.colors.onSurfaceVariant)
        , m_rule(theme.colors.outlineVariant.isValid() ? theme.colors.outlineVariant : theme.colors.onSurface)
    {
        setObjectName(QStringLiteral("thinking-text"));
        onThemeChange(this, [this](const AppTheme &now) {
            m_color = now.colors.onSurfaceVariant;
            m_rule = now.colors.outlineVariant.isValid() ? now.colors.outlineVariant : now.colors.onSurface;
            update();
        });
        const VexarinTextStyle &style = theme.text[VexarinTextTheme::BodyMedium];
        m_document.setDefaultFont(style.font);
        m_document.setDocumentMargin(0);
        m_lineHeight = style.font.pixelSize() * kTextLineHeight;
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        m_document.setPlainText(text);
        QTextCursor all(&m_document);
        all.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
        all.mergeBlockFormat(format);
        m_layoutWidth = -1;
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        layoutAt(textWidth(width));
        return kRuleTop + int(std::ceil(m_document.size().height()));
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
    // The height comes from heightForWidth at the width given: a minimum taken at the narrowest
    // width would make every block as tall as its text in one short column.
    QSize minimumSizeHint() const override { return QSize(textStart() + 40, kRuleTop); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool rtl = isRightToLeft();
        const int ruleX = rtl ? width() - kRuleInset - kRuleWidth : kRuleInset;
        p.fillRect(QRect(ruleX, kRuleTop, kRuleWidth, height() - kRuleTop), m_rule);
        layoutAt(textWidth(width()));
        p.translate(rtl ? 0 : textStart(), kRuleTop);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_color);
        m_document.documentLayout()->draw(&p, context);
    }

private:
    static int textStart() { return kRuleInset + kRuleWidth + kTextGap; }
    static qreal textWidth(int width) { return qMax(1, width - textStart()); }
    void layoutAt(qreal width) const
    {
        if (qFuzzyCompare(width, m_layoutWidth))
            return;
        QTextOption option = m_document.defaultTextOption();
        // The model's words read in their own direction, whatever the window's.
        option.setTextDirection(textDirectionOf(m_text, layoutDirection()));
        option.setAlignment(Qt::AlignLeading);
        m_document.setDefaultTextOption(option);
        m_document.setTextWidth(width);
        m_layoutWidth = width;
    }

    QColor m_color;
    QColor m_rule;
    QString m_text;
    qreal m_lineHeight = 0;
    mutable QTextDocument m_document;
    mutable qreal m_layoutWidth = -1;
};

ThinkingBlock::ThinkingBlock(const QString &text, bool live, const AppTheme &theme, const AppStrings &strings,
                             QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_strings(strings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kSpaceBelow);
    layout->setSpacing(0);
    m_header = new Header(theme, this);
    layout->addWidget(m_header, 0, Qt::AlignLeading);
    m_body = new Body(theme, this);
    layout->addWidget(m_body);
    connect(m_header, &QAbstractButton::clicked, this, &ThinkingBlock::toggle);
    setContent(text, live);
}

void ThinkingBlock::setContent(const QString &text, bool live)
{
    m_text = text;
    m_live = live;
    refresh();
}

QString ThinkingBlock::label() const
{
    return m_live ? m_strings.thinkingLive() : m_strings.thoughtProcess();
}

void ThinkingBlock::toggle()
{
    m_expanded = !shownExpanded();
    refresh();
}

void ThinkingBlock::refresh()
{
    const bool open = shownExpanded();
    m_header->setState(label(), open);
    m_body->setText(m_text);
    m_body->setVisible(open && !m_text.isEmpty());
}

} // namespace lumaroq
