#include "vexarin_ai/features/chat/assistant_markdown_view.h"

#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown_block_builder.h"
#include "vexarin_ai/features/chat/markdown_text_view.h"

#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr size_t kGroupSize = 32;

} // namespace

AssistantMarkdownView::AssistantMarkdownView(const MarkdownStyleSheet &style, const QList<Source> &sources,
                                             AnswerContext context, QWidget *parent)
    : QWidget(parent), m_style(style), m_linked(AssistantMarkdown::linkedSources(sources)),
      m_context(std::move(context)), m_builder(std::make_unique<MarkdownBlockBuilder>(m_style, m_linked, m_context)),
      m_parser(AssistantMarkdown::extensionSetFor(m_linked)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(m_style.blockSpacing);
    m_layout->setAlignment(Qt::AlignTop);
}

AssistantMarkdownView::~AssistantMarkdownView() = default;

void AssistantMarkdownView::setText(const QString &text)
{
    if (text == m_text && !m_shown.empty())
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
    if (end == m_parsed && !m_shown.empty())
        return;
    const std::string utf8 = QStringView(m_text).mid(m_parsed, end - m_parsed).toUtf8().toStdString();
    m_parsed = end;
    showDocument(m_parser.append(utf8, std::move(m_document)));
}

void AssistantMarkdownView::showDocument(MarkdownDocument next)
{
    const auto &blocks = next.blocks();
    // Blocks the parser took over show what they showed before, even when it moved them: their widgets stay.
    size_t keep = std::min(next.keptBlocks(), m_shown.size());
    std::copy(blocks.begin(), blocks.begin() + qsizetype(keep), m_shown.begin());
    while (keep < blocks.size() && keep < m_shown.size() && blocks[keep] == m_shown[keep])
        ++keep;
    int rebuilt = 0;
    size_t i = keep;
    // The first changed block is usually the growing tail: update its widget in place when it can be.
    if (i < blocks.size() && i < m_widgets.size() && m_builder->update(m_widgets[i], *blocks[i])) {
        m_shown[i] = blocks[i];
        ++i;
        ++rebuilt;
    }
    for (size_t j = i; j < m_widgets.size(); ++j)
        delete m_widgets[j];
    m_widgets.resize(std::min(m_widgets.size(), i));
    m_shown.resize(m_widgets.size());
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
            auto *column = new QVBoxLayout(group);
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
        m_shown.push_back(blocks[i]);
        ++rebuilt;
    }
    if (!next.footnotes().empty()) {
        m_footnotes = m_builder->buildFootnotes(next.footnotes(), this);
        m_layout->addWidget(m_footnotes);
        m_footnotes->show();
    }
    m_document = std::move(next);
    m_lastRebuilt = rebuilt;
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
