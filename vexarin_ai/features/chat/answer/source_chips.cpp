#include "vexarin_ai/features/chat/answer/source_chips.h"

#include "vexarin_ai/features/chat/markdown/order_sources.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAbstractButton>
#include <QPainter>

namespace lumaroq {

namespace {

constexpr int kSpacing = 6;
constexpr int kMaxLabel = 220;
constexpr int kPadX = 10;
constexpr int kPadY = 5;

class Chip : public QAbstractButton {
public:
    Chip(const QString &label, const MarkdownStyleSheet &style, QWidget *parent)
        : QAbstractButton(parent), m_style(style)
    {
        setFont(style.sourceChip);
        const QFontMetrics fm(font());
        setText(fm.elidedText(label, Qt::ElideRight, kMaxLabel));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return QSize(qMin(fm.horizontalAdvance(text()), kMaxLabel) + 2 * kPadX + 1, fm.height() + 2 * kPadY);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = VexarinCutBorder::cutPath(r, 8);
        QColor fill = m_style.chipBackground;
        if (isDown() && isEnabled())
            fill = fill.darker(108);
        p.fillPath(path, fill);
        p.setPen(QPen(m_style.chipBorder, 1));
        p.drawPath(path);
        p.setPen(m_style.chipText);
        p.drawText(rect().adjusted(kPadX, 0, -kPadX, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   text());
    }

private:
    MarkdownStyleSheet m_style;
};

} // namespace

SourceChips::SourceChips(const QString &messageId, const QList<Source> &sources,
                         std::function<void(const QUrl &)> opener, const QString &answerText,
                         const MarkdownStyleSheet &style, const AppStrings &strings, QWidget *parent)
    : QWidget(parent), m_messageId(messageId), m_ordered(orderSources(sources, answerText)), m_opener(std::move(opener)),
      m_style(style), m_strings(strings)
{
    setObjectName(QStringLiteral("sources-") + messageId);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContentsMargins(0, 10, 0, 0);
    rebuild();
}

void SourceChips::setExpandedStore(ExpandedSources store)
{
    m_store = std::move(store);
    const bool expanded = m_store && m_store->contains(m_messageId);
    if (expanded != m_expanded) {
        m_expanded = expanded;
        rebuild();
    }
}

void SourceChips::rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    const qsizetype count = m_ordered.size();
    const qsizetype shown = (m_expanded || count <= kCollapsedCount) ? count : kCollapsedCount;
    for (qsizetype i = 0; i < shown; ++i) {
        const Source &s = m_ordered[i];
        auto *chip = new Chip(QString::number(s.n) + QStringLiteral(" \u00B7 ") + s.site, m_style, this);
        chip->setObjectName(QStringLiteral("source-%1-%2").arg(m_messageId).arg(s.n));
        vexarinSetPlainToolTip(chip, s.title);
        if (const auto link = s.link()) {
            chip->setCursor(Qt::PointingHandCursor);
            connect(chip, &QAbstractButton::clicked, this, [this, url = *link] {
                if (m_opener)
                    m_opener(url);
            });
        }
        m_chips.append(chip);
    }
    if (count > kCollapsedCount) {
        auto *toggle = new Chip(m_expanded ? m_strings.sourcesLess() : m_strings.sourcesMore(count - kCollapsedCount),
                                m_style, this);
        toggle->setObjectName(QStringLiteral("sources-toggle-") + m_messageId);
        toggle->setCursor(Qt::PointingHandCursor);
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_expanded = !m_expanded;
            if (m_store && m_expanded)
                m_store->insert(m_messageId);
            else if (m_store)
                m_store->remove(m_messageId);
            // Not from inside the clicked chip's own signal: rebuilding deletes it.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        m_chips.append(toggle);
    }
    for (QWidget *chip : m_chips)
        chip->show();
    place(width(), true);
    updateGeometry();
}

int SourceChips::place(int width, bool move) const
{
    const QMargins m = contentsMargins();
    int x = 0;
    int y = m.top();
    int rowHeight = 0;
    for (QWidget *chip : m_chips) {
        const QSize s = chip->sizeHint();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        if (move)
            chip->setGeometry(x, y, s.width(), s.height());
        x += s.width() + kSpacing;
        rowHeight = qMax(rowHeight, s.height());
    }
    return m_chips.isEmpty() ? 0 : y + rowHeight + m.bottom();
}

int SourceChips::heightForWidth(int width) const
{
    return place(width, false);
}

QSize SourceChips::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

QSize SourceChips::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width() > 0 ? width() : 600));
}

void SourceChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

} // namespace lumaroq
