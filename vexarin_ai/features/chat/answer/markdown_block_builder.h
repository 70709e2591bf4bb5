#pragma once

#include "vexarin_ai/api/records/source.h"
#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <vector>

class QTextTable;

namespace lumaroq {

class MarkdownNode;
class MarkdownTextView;

// Builds the widgets of an answer's blocks: text runs for paragraphs, headings, tables and raw HTML (shown as its
// literal text), a CodeBlock for code, containers for lists and quotes, display formulas on rows of their own.
// Each built widget carries the name of the element it shows, so that a streamed block can be updated in place.
class MarkdownBlockBuilder {
public:
    MarkdownBlockBuilder(const MarkdownStyleSheet &style, const QMap<qint64, Source> &linked,
                         const AnswerContext &context);

    QWidget *build(const MarkdownNode &block, QWidget *parent) const;
    // Shows the block in a widget built before for an earlier state of it, when the widget can; false otherwise.
    bool update(QWidget *widget, const MarkdownNode &block) const;
    // The footnotes section: a rule and the notes in order, numbered.
    QWidget *buildFootnotes(const std::vector<MarkdownNode> &notes, QWidget *parent) const;

    // A list item's marker: "•" centred for unordered items; the number and "." right-aligned on one line for
    // ordered ones, with the key "list-number-" + level + "-" + index; a box for task items.
    static QWidget *listMarker(int index, bool ordered, int level, qint64 number, const MarkdownStyleSheet &style,
                               const QColor &colour, int checked, QWidget *parent);

    // The element a built widget shows ("p", "h2", "table", …); empty for a widget built for no element.
    static QString kindOf(const QWidget *widget);
    // How many rows at the top of a built table are its header.
    static int headerRowsOf(const QWidget *table);

private:
    struct Scope {
        QColor text;
        int listLevel = 0;
    };
    QWidget *build(const MarkdownNode &block, const Scope &scope, QWidget *parent) const;
    QWidget *paragraph(const MarkdownNode &p, const Scope &scope, QWidget *parent) const;
    QWidget *heading(const MarkdownNode &h, int level, const Scope &scope, QWidget *parent) const;
    QWidget *list(const MarkdownNode &list, const Scope &scope, QWidget *parent) const;
    QWidget *quote(const MarkdownNode &quote, const Scope &scope, QWidget *parent) const;
    QWidget *table(const MarkdownNode &table, const Scope &scope, QWidget *parent) const;
    void fillRow(QTextTable *table, int r, const MarkdownNode &row, bool header, const Scope &scope) const;
    void fillHeading(MarkdownTextView *view, const MarkdownNode &h, int level, const Scope &scope) const;
    // Show a grown element in the widget built for it; false where it has to be built again.
    bool update(QWidget *widget, const MarkdownNode &block, const Scope &scope) const;
    bool updateTable(MarkdownTextView *view, const MarkdownNode &table, const Scope &scope) const;
    bool updateList(QWidget *box, const MarkdownNode &list, const Scope &scope) const;
    bool updateContainer(QWidget *box, const MarkdownNode &parentNode, const Scope &scope) const;
    QWidget *literal(const QString &text, const Scope &scope, QWidget *parent) const;
    QWidget *container(const MarkdownNode &parentNode, const Scope &scope, QWidget *parent, int spacing) const;
    void fillParagraph(MarkdownTextView *view, const MarkdownNode &p, const Scope &scope) const;

    const MarkdownStyleSheet &m_style;
    const QMap<qint64, Source> &m_linked;
    const AnswerContext &m_context;
    std::function<void(const QUrl &)> m_opener;
};

} // namespace lumaroq
