#pragma once

#include "vexarin_ai/api/records/source.h"
#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include <QMap>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QLayout;

namespace lumaroq {

class MarkdownBlockBuilder;

// The text of one assistant answer rendered from the parser's element tree: one widget per top-level block,
// 12 apart, as tall as its content. A streamed answer calls appendText with each delta (or setText with each
// longer text): the blocks the parser took over unchanged keep their widgets, and only the open tail is parsed,
// built or updated again, so a delta costs the same however long the answer has grown. Sources with
// links turn bracketed numbers into citation chips. Keyed items inside text runs (formulas, chips) are found with
// findItem, as widgets are by their object names.
class AssistantMarkdownView : public QWidget {
    Q_OBJECT
public:
    AssistantMarkdownView(const MarkdownStyleSheet &style, const QList<Source> &sources, AnswerContext context,
                          QWidget *parent = nullptr);
    ~AssistantMarkdownView() override;

    QSize sizeHint() const override;

    void setText(const QString &text);
    // The text so far with the chunk after it.
    void appendText(const QString &chunk);
    const QString &text() const { return m_text; }
    // Shows the same text in another look (a theme switch): the blocks are built again from the parse the view
    // holds, so nothing is parsed again.
    void setMarkdownStyle(const MarkdownStyleSheet &style);

    // How many block widgets the last setText built or updated (the rest were kept).
    int lastRebuilt() const { return m_lastRebuilt; }
    int blockCount() const { return int(m_widgets.size()); }
    QWidget *blockAt(int index) const { return m_widgets.at(size_t(index)); }

    struct FoundItem {
        QWidget *widget = nullptr; // the widget holding the item
        QRectF rect;               // in that widget
        QString toolTip;
        QString href;
    };
    std::optional<FoundItem> findItem(const QString &key) const;
    QStringList itemKeys() const;

private:
    // Shows a new parse of the text: keeps the widgets of the blocks it took over, updates or builds the rest.
    void showDocument(MarkdownDocument next);
    // Lays the answer out in the direction of its first strong letter of prose (an English answer left to right
    // in a right-to-left window); without prose yet, in the window's.
    void followAnswerDirection();

    MarkdownStyleSheet m_style;
    QMap<qint64, Source> m_linked;
    AnswerContext m_context;
    std::unique_ptr<MarkdownBlockBuilder> m_builder;
    MarkdownParser m_parser;
    MarkdownDocument m_document;
    std::vector<QWidget *> m_widgets;
    // The block widgets in columns of a fixed number each, so that a change at the tail lays out and paints the
    // last column, not every block of a long answer; the view's layout keeps the other columns' sizes.
    std::vector<QWidget *> m_groups;
    QWidget *m_footnotes = nullptr;
    QLayout *m_layout;
    QString m_text;
    std::optional<Qt::LayoutDirection> m_direction;
    // How much of the text the parser has: all but a first half of a pair that the next chunk completes.
    qsizetype m_parsed = 0;
    int m_lastRebuilt = 0;
};

} // namespace lumaroq
