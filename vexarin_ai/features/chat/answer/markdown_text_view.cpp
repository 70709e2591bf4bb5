#include "vexarin_ai/features/chat/answer/markdown_text_view.h"

#include "vexarin_ai/features/chat/answer/citation_chip.h"
#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

namespace lumaroq {

namespace {

// The item handlers are shared by every document; they keep no state of their own.
MathObjectHandler *mathHandler()
{
    static auto *h = new MathObjectHandler;
    return h;
}

CitationChipHandler *chipHandler()
{
    static auto *h = new CitationChipHandler;
    return h;
}

} // namespace

MarkdownTextView::MarkdownTextView(LinkOpener opener, QWidget *parent) : QWidget(parent), m_opener(std::move(opener))
{
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    m_document.setPageSize(QSizeF(0, 0)); // laid out once it is given a width
    m_document.documentLayout()->registerHandler(MathObjectHandler::kType, mathHandler());
    m_document.documentLayout()->registerHandler(CitationChipHandler::kType, chipHandler());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    followDirection();
    // Only a formula of this text changes its layout: every text laid out again for every formula would make a
    // long answer's formulas cost the square of their number.
    connect(&MathCache::shared(), &MathCache::ready, this, [this](const QString &key) {
        if (!m_mathKeys.contains(key))
            return;
        m_document.markContentsDirty(0, m_document.characterCount());
        m_layoutWidth = -1;
        m_heights.clear();
        updateGeometry();
        update();
    });
}

void MarkdownTextView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        followDirection();
}

void MarkdownTextView::followDirection()
{
    // The text reads in the direction the answer gave the view, not in each paragraph's own: an Arabic answer's
    // item that begins with a product name still reads right to left.
    QTextOption option = m_document.defaultTextOption();
    if (option.textDirection() == layoutDirection())
        return;
    option.setTextDirection(layoutDirection());
    m_document.setDefaultTextOption(option);
    m_layoutWidth = -1;
    m_heights.clear();
    updateGeometry();
    update();
}

void MarkdownTextView::startChange()
{
    // A document without a page size is not laid out.
    m_document.setPageSize(QSizeF(0, 0));
    m_layoutWidth = -1;
}

void MarkdownTextView::contentChanged()
{
    noteContentChanged();
    m_mathKeys.clear();
    for (QTextBlock b = m_document.begin(); b.isValid(); b = b.next()) {
        // Painting draws the glyphs the layout shaped instead of shaping the text once more.
        b.layout()->setCacheEnabled(true);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.objectType() == MathObjectHandler::kType)
                m_mathKeys.insert(MathCache::keyOf(f.property(MathObjectHandler::kTexProperty).toString(),
                                                   f.property(MathObjectHandler::kDisplayProperty).toBool()));
        }
    }
    m_layoutWidth = -1;
    m_heights.clear();
    updateGeometry();
    update();
}

void MarkdownTextView::layoutAt(qreal width) const
{
    if (width == m_layoutWidth)
        return;
    m_layoutWidth = width;
    m_document.setTextWidth(width);
}

int MarkdownTextView::heightForWidth(int width) const
{
    // Layouts ask at more than one width (the scroll area at its viewport's, the column less its margins): a text
    // laid out again at each would cost every block of a growing answer a layout per delta.
    if (const auto it = m_heights.constFind(width); it != m_heights.constEnd())
        return *it;
    layoutAt(width);
    const int height = qCeil(m_document.size().height());
    m_heights.insert(width, height);
    return height;
}

QSize MarkdownTextView::sizeHint() const
{
    // Before a layout has placed the view (its width is still the default one), the width it is about to get is
    // about its parent's: laid out at the default width first, a new text would be laid out twice.
    int w = width();
    if (!testAttribute(Qt::WA_Resized)) {
        const QWidget *parent = parentWidget();
        w = parent && parent->testAttribute(Qt::WA_Resized) && parent->width() > 0 ? parent->width() : 400;
    }
    return QSize(w, heightForWidth(w));
}

QSize MarkdownTextView::minimumSizeHint() const
{
    return QSize(0, 0);
}

const QTextDocument &MarkdownTextView::textDocument() const
{
    layoutAt(width());
    return m_document;
}

void MarkdownTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutAt(width());
}

void MarkdownTextView::paintEvent(QPaintEvent *event)
{
    layoutAt(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = event->rect();
    ctx.palette = palette();
    addSelection(ctx, palette());
    m_document.documentLayout()->draw(&p, ctx);
}

QTextCharFormat MarkdownTextView::formatAt(const QPointF &pos) const
{
    layoutAt(width());
    const int at = m_document.documentLayout()->hitTest(pos, Qt::ExactHit);
    if (at < 0)
        return {};
    // The hit position may be just before or just after the character under the point.
    for (const int p : {at, at + 1}) {
        QTextCursor c(&m_document);
        c.setPosition(p);
        const QTextCharFormat f = c.charFormat();
        if (f.isAnchor() || f.objectType() != 0 || !f.toolTip().isEmpty())
            return f;
    }
    return {};
}

QString MarkdownTextView::anchorAt(const QPointF &pos) const
{
    layoutAt(width());
    const QString href = m_document.documentLayout()->anchorAt(pos);
    if (!href.isEmpty())
        return href;
    const QTextCharFormat f = formatAt(pos);
    return f.isAnchor() ? f.anchorHref() : QString();
}

void MarkdownTextView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? anchorAt(event->position()) : QString();
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void MarkdownTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString pressed = std::exchange(m_pressed, QString());
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || anchorAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    openLink(pressed);
}

bool MarkdownTextView::opens(const QString &href)
{
    return AssistantMarkdown::linkTarget(href).has_value();
}

void MarkdownTextView::openLink(const QString &href) const
{
    if (const auto target = AssistantMarkdown::linkTarget(href); target && m_opener)
        m_opener(*target);
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QString href = anchorAt(event->position());
    const bool tappable = !href.isEmpty() && opens(href);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QWidget::mouseMoveEvent(event);
}

bool MarkdownTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = formatAt(help->pos()).toolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), vexarinPlainToolTip(tip), this);
        return true;
    }
    return QWidget::event(event);
}

QList<MarkdownTextView::Item> MarkdownTextView::items() const
{
    return collect(false);
}

QList<MarkdownTextView::Item> MarkdownTextView::anchors() const
{
    return collect(true);
}

QList<MarkdownTextView::Item> MarkdownTextView::collect(bool anchors) const
{
    layoutAt(width() > 0 ? width() : 400);
    QList<Item> out;
    auto *layout = m_document.documentLayout();
    for (QTextBlock b = m_document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            const QString key = f.property(MathObjectHandler::kKeyProperty).toString();
            if (anchors ? !f.isAnchor() : key.isEmpty())
                continue;
            const QRectF blockRect = layout->blockBoundingRect(b);
            const QTextLayout *tl = b.layout();
            // A link is found by its first character; each item character is an item of its own.
            for (int i = 0; i < (anchors ? qMin(1, frag.length()) : frag.length()); ++i) {
                const int rel = frag.position() + i - b.position();
                const QTextLine line = tl->lineForTextPosition(rel);
                if (!line.isValid())
                    continue;
                const qreal x0 = line.cursorToX(rel);
                const qreal x1 = line.cursorToX(rel + 1);
                const QRectF r(blockRect.left() + qMin(x0, x1), blockRect.top() + line.y(), qAbs(x1 - x0),
                               line.height());
                out.append(Item{key, r, f.toolTip(), f.isAnchor() ? f.anchorHref() : QString()});
            }
        }
    }
    return out;
}

std::optional<MarkdownTextView::Item> MarkdownTextView::item(const QString &key) const
{
    for (const auto &i : items()) {
        if (i.key == key)
            return i;
    }
    return std::nullopt;
}

} // namespace lumaroq
