#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"

#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/answer/markdown_block_builder.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/l10n/bidi_text.h"

#include <QHash>
#include <QVBoxLayout>

#include <utility>

namespace lumaroq {

namespace {

constexpr size_t kGroupSize = 32;

// The direction of the answer's first strong letter of prose: code, formulas and raw markup say nothing about the
// language the answer is written in.
std::optional<Qt::LayoutDirection> proseDirection(const MarkdownNode &node)
{
    if (node.isText()) {
        const std::string_view text = node.text();
        return textDirectionOf(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    switch (node.tagId()) {
    case MarkdownTag::Pre:
    case MarkdownTag::Code:
    case MarkdownTag::Math:
    case MarkdownTag::Html:
    case MarkdownTag::HtmlInline:
        return std::nullopt;
    default:
        break;
    }
    for (const MarkdownNode &child : node.children()) {
        if (const auto direction = proseDirection(child))
            return direction;
    }
    return std::nullopt;
}

// A column of blocks that remembers that its size may have changed: the answer's layout asks a column for its
// size again only then, so a delta costs the layout of the column it changed and not a walk over every block.
class ColumnLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    // Every change that can change the column's size comes through here: a block's updateGeometry, a block added,
    // taken or hidden, a new font or style.
    void invalidate() override
    {
        m_changed = true;
        QVBoxLayout::invalidate();
    }
    bool takeChanged() { return std::exchange(m_changed, false); }

private:
    bool m_changed = true;
};

// The answer's columns from the top, each as tall as its height for the width, one spacing apart. Sizes are kept
// per column and width until the column says it changed, and a column is moved or resized only when its place
// changed: a growing tail lays out the last column and adds up the kept heights of the others. Any other widget
// (the footnotes) is asked every time.
class ColumnStackLayout : public QLayout {
public:
    ColumnStackLayout(int gap, QWidget *parent) : QLayout(parent), m_gap(gap) { setContentsMargins(0, 0, 0, 0); }
    ~ColumnStackLayout() override
    {
        for (Entry &e : m_entries)
            delete e.item;
    }

    void addItem(QLayoutItem *item) override
    {
        QWidget *w = item->widget();
        m_entries.push_back(Entry{item, w ? dynamic_cast<ColumnLayout *>(w->layout()) : nullptr});
        invalidate();
    }
    int count() const override { return int(m_entries.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_entries[size_t(index)].item : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = m_entries[size_t(index)].item;
        m_entries.erase(m_entries.begin() + index);
        invalidate();
        return item;
    }
    void invalidate() override
    {
        m_totals.clear();
        QLayout::invalidate();
    }

    Qt::Orientations expandingDirections() const override
    {
        refresh();
        Qt::Orientations out;
        for (const Entry &e : m_entries)
            out |= fresh(e).expanding;
        return out;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        refresh();
        if (const auto it = m_totals.constFind(width); it != m_totals.constEnd())
            return *it;
        int total = 0;
        int shown = 0;
        for (const Entry &e : m_entries) {
            if (fresh(e).hidden)
                continue;
            total += heightOf(e, width);
            ++shown;
        }
        total += qMax(0, shown - 1) * m_gap;
        m_totals.insert(width, total);
        return total;
    }
    QSize sizeHint() const override
    {
        refresh();
        int width = 0;
        for (const Entry &e : m_entries)
            width = qMax(width, fresh(e).hint.width());
        // Once placed, the height at the width the answer is shown at (see AssistantMarkdownView::sizeHint).
        const int shown = geometry().width();
        return {width, heightForWidth(shown > 0 ? shown : width)};
    }
    QSize minimumSize() const override
    {
        refresh();
        int width = 0;
        for (const Entry &e : m_entries)
            width = qMax(width, fresh(e).minimumWidth);
        return {width, 0};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        refresh();
        int y = rect.top();
        for (const Entry &e : m_entries) {
            if (fresh(e).hidden)
                continue;
            const QRect place(rect.left(), y, rect.width(), heightOf(e, rect.width()));
            if (place != e.place) {
                e.item->setGeometry(place);
                e.place = place;
            }
            y += place.height() + m_gap;
        }
    }

private:
    struct Entry {
        QLayoutItem *item;
        ColumnLayout *column; // null for a widget that is not a column
        mutable bool known = false;
        mutable bool hidden = false;
        mutable QSize hint;
        mutable int minimumWidth = 0;
        mutable Qt::Orientations expanding;
        mutable QHash<int, int> heights; // by width
        mutable QRect place;
    };

    // Forgets what the columns that changed since the last look said.
    void refresh() const
    {
        for (const Entry &e : m_entries) {
            if (!e.column || e.column->takeChanged()) {
                e.known = false;
                m_totals.clear();
            }
        }
    }
    const Entry &fresh(const Entry &e) const
    {
        if (!e.known) {
            e.known = true;
            e.hidden = e.item->isEmpty();
            e.hint = e.item->sizeHint();
            e.minimumWidth = e.item->minimumSize().width();
            e.expanding = e.item->expandingDirections();
            e.heights.clear();
        }
        return e;
    }
    int heightOf(const Entry &e, int width) const
    {
        fresh(e);
        if (const auto it = e.heights.constFind(width); it != e.heights.constEnd())
            return *it;
        const int h = e.item->hasHeightForWidth() ? e.item->heightForWidth(width) : e.hint.height();
        e.heights.insert(width, h);
        return h;
    }

    const int m_gap;
    std::vector<Entry> m_entries;
    mutable QHash<int, int> m_totals; // the whole height by width, while no column changes
};

} // namespace

AssistantMarkdownView::AssistantMarkdownView(const MarkdownStyleSheet &style, const QList<Source> &sources,
                                             AnswerContext context, QWidget *parent)
    : QWidget(parent), m_style(style), m_linked(AssistantMarkdown::linkedSources(sources)),
      m_context(std::move(context)), m_builder(std::make_unique<MarkdownBlockBuilder>(m_style, m_linked, m_context)),
      m_parser(AssistantMarkdown::extensionSetFor(m_linked)),
      m_layout(new ColumnStackLayout(m_style.blockSpacing, this))
{
}

AssistantMarkdownView::~AssistantMarkdownView() = default;

QSize AssistantMarkdownView::sizeHint() const
{
    // The widest block's preferred width is a list's or a quote's, wider than the view by their indents: a hint
    // as tall as the answer at that width would lay a growing tail out once more at each change, at a width it is
    // never shown at. Once placed, the answer is as tall as it is at its width.
    if (!testAttribute(Qt::WA_Resized) || width() <= 0)
        return QWidget::sizeHint();
    return m_layout->sizeHint();
}

void AssistantMarkdownView::setText(const QString &text)
{
    if (text == m_text && !m_widgets.empty())
        return;
    if (text.size() > m_text.size() && text.startsWith(m_text)) {
        appendText(text.mid(m_text.size()));
        return;
    }
    m_text = text;
    m_parsed = text.size();
    const std::string utf8 = text.toStdString();
    showDocument(m_parser.parse(utf8, std::move(m_document)));
}

void AssistantMarkdownView::appendText(const QString &chunk)
{
    m_text += chunk;
    // A chunk may end between the two halves of a pair: that half waits for the next one, or it would reach the
    // parser as a replacement character.
    qsizetype end = m_text.size();
    if (end > m_parsed && m_text.at(end - 1).isHighSurrogate())
        --end;
    if (end == m_parsed && !m_widgets.empty())
        return;
    const std::string utf8 = QStringView(m_text).mid(m_parsed, end - m_parsed).toUtf8().toStdString();
    m_parsed = end;
    showDocument(m_parser.append(utf8, std::move(m_document)));
}

void AssistantMarkdownView::showDocument(MarkdownDocument next)
{
    const auto &blocks = next.blocks();
    // Only the blocks the parser took over are known to show what they showed before, even when it moved them: the
    // rest were parsed again, and a block's address says nothing, as the last parse's tail is freed and a new
    // block may lie where an old one did.
    size_t i = std::min(next.keptBlocks(), m_widgets.size());
    int rebuilt = 0;
    // The first changed block is usually the growing tail: update its widget in place when it can be.
    if (i < blocks.size() && i < m_widgets.size() && m_builder->update(m_widgets[i], *blocks[i])) {
        ++i;
        ++rebuilt;
    }
    for (size_t j = i; j < m_widgets.size(); ++j)
        delete m_widgets[j];
    m_widgets.resize(std::min(m_widgets.size(), i));
    const size_t groups = (m_widgets.size() + kGroupSize - 1) / kGroupSize;
    for (size_t g = groups; g < m_groups.size(); ++g)
        delete m_groups[g];
    m_groups.resize(std::min(m_groups.size(), groups));
    if (m_footnotes) {
        m_layout->removeWidget(m_footnotes);
        delete m_footnotes;
        m_footnotes = nullptr;
    }
    for (; i < blocks.size(); ++i) {
        if (m_widgets.size() == m_groups.size() * kGroupSize) {
            auto *group = new QWidget(this);
            auto *column = new ColumnLayout(group);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(m_style.blockSpacing);
            m_layout->addWidget(group);
            group->show();
            m_groups.push_back(group);
        }
        QWidget *group = m_groups.back();
        QWidget *w = m_builder->build(*blocks[i], group);
        group->layout()->addWidget(w);
        w->show();
        m_widgets.push_back(w);
        ++rebuilt;
    }
    if (!next.footnotes().empty()) {
        m_footnotes = m_builder->buildFootnotes(next.footnotes(), this);
        m_layout->addWidget(m_footnotes);
        m_footnotes->show();
    }
    m_document = std::move(next);
    m_lastRebuilt = rebuilt;
    followAnswerDirection();
}

void AssistantMarkdownView::followAnswerDirection()
{
    // Usually decided by the first words of the first block, so the walk is short while an answer streams.
    std::optional<Qt::LayoutDirection> direction;
    for (const MarkdownNode *block : m_document.blocks()) {
        direction = proseDirection(*block);
        if (direction)
            break;
    }
    if (direction == m_direction)
        return;
    m_direction = direction;
    if (direction)
        setLayoutDirection(*direction);
    else
        unsetLayoutDirection(); // no prose yet: the window's direction
}

void AssistantMarkdownView::setMarkdownStyle(const MarkdownStyleSheet &style)
{
    m_style = style; // the builder reads it from here
    if (m_widgets.empty())
        return;
    for (QWidget *w : m_widgets)
        delete w;
    for (QWidget *g : m_groups)
        delete g;
    m_widgets.clear();
    m_groups.clear();
    showDocument(std::move(m_document));
}

std::optional<AssistantMarkdownView::FoundItem> AssistantMarkdownView::findItem(const QString &key) const
{
    if (auto *w = findChild<QWidget *>(key))
        return FoundItem{w, QRectF(w->rect()), w->toolTip(), {}};
    for (MarkdownTextView *view : findChildren<MarkdownTextView *>()) {
        if (const auto item = view->item(key))
            return FoundItem{view, item->rect, item->toolTip, item->href};
    }
    return std::nullopt;
}

QStringList AssistantMarkdownView::itemKeys() const
{
    QStringList keys;
    for (MarkdownTextView *view : findChildren<MarkdownTextView *>()) {
        for (const auto &item : view->items())
            keys.append(item.key);
    }
    return keys;
}

} // namespace lumaroq
