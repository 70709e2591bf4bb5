#include "vexarin_ai/features/chat/answer/answer_accessible.h"

#include "vexarin_ai/features/chat/answer/citation_chip.h"
#include "vexarin_ai/features/chat/answer/markdown_block_builder.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumaroq {

namespace {

constexpr char kRoleProperty[] = "answerAccessibleRole";
constexpr char kCheckedProperty[] = "answerChecked";

QTextTable *tableOf(const QTextDocument &document)
{
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

SelectableText *selectableOf(const QPointer<QWidget> &widget)
{
    return widget ? dynamic_cast<SelectableText *>(widget.data()) : nullptr;
}

QRect onScreen(const QWidget *widget, const QRectF &box)
{
    return QRect(widget->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
}

QWindow *windowOf(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

// Where the character at a position stands in its text's widget.
QRectF characterBox(const SelectableText &text, int position)
{
    const QTextDocument &document = text.textDocument();
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid() || !block.layout())
        return {};
    const QRectF blockBox = document.documentLayout()->blockBoundingRect(block);
    const int inBlock = position - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return QRectF(blockBox.topLeft() + text.textOrigin(), QSizeF(0, blockBox.height()));
    const qreal x0 = line.cursorToX(inBlock);
    const qreal x1 = line.cursorToX(inBlock + 1);
    return QRectF(blockBox.left() + std::min(x0, x1), blockBox.top() + line.y(), std::abs(x1 - x0), line.height())
        .translated(text.textOrigin());
}

// What a reader meets inside a run of text besides its words: a formula (one position), or a link over the positions
// [from, to), a citation chip being a link of one position that is named after its source.
struct InlineItem {
    bool link = false;
    bool chip = false;
    int from = 0;
    int to = 0;
    QString href;
    QString title; // a link's title, or the cited source's
};

// The formulas and links of a text in the order they are read.
std::vector<InlineItem> inlineItemsOf(const QTextDocument &document)
{
    std::vector<InlineItem> items;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const int from = fragment.position();
            const int to = from + fragment.length();
            if (f.objectType() == CitationChipHandler::kType) {
                for (int p = from; p < to; ++p)
                    items.push_back({.link = true, .chip = true, .from = p, .to = p + 1, .href = f.anchorHref(),
                                     .title = f.toolTip()});
                continue;
            }
            if (f.objectType() == MathObjectHandler::kType) {
                for (int p = from; p < to; ++p)
                    items.push_back({.from = p, .to = p + 1});
            }
            if (!f.isAnchor() || f.anchorHref().isEmpty())
                continue;
            // A link whose words change their look runs over several fragments.
            auto last = std::find_if(items.rbegin(), items.rend(), [](const InlineItem &i) { return i.link; });
            if (last != items.rend() && !last->chip && last->href == f.anchorHref() && last->to == from)
                last->to = to;
            else
                items.push_back({.link = true, .from = from, .to = to, .href = f.anchorHref(), .title = f.toolTip()});
        }
    }
    return items;
}

// The text interface over the positions [from, to) of a text, offsets counted in its readable words. A selection
// goes through the text's owner of the selection; the text has no caret.
class RangeText : public QAccessibleTextInterface {
public:
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        SelectableText *text = source();
        if (!text || index != 0)
            return;
        const auto [from, to] = range();
        const int a = std::max(text->selectedFrom(), from);
        const int b = std::min(text->selectedTo(), to);
        if (a >= b)
            return;
        *start = text->toReadable(a, from);
        *end = text->toReadable(b, from);
    }
    int selectionCount() const override
    {
        int start = 0, end = 0;
        selection(0, &start, &end);
        return start < end ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        SelectableText *text = source();
        if (text && index == 0 && selectionCount() > 0)
            text->select(range().first, range().first);
    }
    void setSelection(int index, int start, int end) override
    {
        SelectableText *text = source();
        if (!text || index != 0)
            return;
        const auto [from, to] = range();
        if (start > end)
            std::swap(start, end);
        // An end inside a formula's words takes the whole formula.
        const int a = std::clamp(text->fromReadable(start, from), from, to);
        const int b = end > 0 ? std::clamp(text->fromReadable(end - 1, from) + 1, from, to) : from;
        text->select(a, std::max(a, b));
    }
    int cursorPosition() const override
    {
        int start = 0, end = 0;
        selection(0, &start, &end);
        return end;
    }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString all = readable();
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = std::clamp(start, 0, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(readable().size()); }
    QRect characterRect(int offset) const override
    {
        SelectableText *text = source();
        if (!text)
            return {};
        const auto [from, to] = range();
        const int position = std::clamp(text->fromReadable(offset, from), from, to);
        return onScreen(text->textWidget(), characterBox(*text, position));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        SelectableText *text = source();
        if (!text)
            return -1;
        const QPoint local = text->textWidget()->mapFromGlobal(point);
        if (!text->textWidget()->rect().contains(local))
            return -1;
        const auto [from, to] = range();
        const int position = text->positionAt(local);
        return position < from || position > to ? -1 : text->toReadable(position, from);
    }
    void scrollToSubstring(int, int) override
    {
        SelectableText *text = source();
        if (!text)
            return;
        QWidget *widget = text->textWidget();
        for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget);
        }
    }
    QString attributes(int, int *start, int *end) const override
    {
        // No run of the text is told apart by its look.
        *start = 0;
        *end = characterCount();
        return {};
    }

protected:
    virtual SelectableText *source() const = 0;
    virtual std::pair<int, int> range() const = 0;

private:
    QString readable() const
    {
        SelectableText *text = source();
        if (!text)
            return {};
        const auto [from, to] = range();
        return text->readableText(from, to);
    }
};

// The text interface of a few words that are read, not selected: a formula's TeX.
class WordsText : public QAccessibleTextInterface {
public:
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString all = words();
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = std::clamp(start, 0, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(words().size()); }
    QRect characterRect(int) const override { return wordsRect(); }
    int offsetAtPoint(const QPoint &point) const override { return wordsRect().contains(point) ? 0 : -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

protected:
    virtual QString words() const = 0;
    virtual QRect wordsRect() const = 0;
};

// An item that stands for a part of a text and is stale once the text's content changed.
class TextPart : public QAccessibleInterface {
public:
    TextPart(QWidget *view, quint64 version) : m_view(view), m_version(version) {}

    bool isValid() const override
    {
        const SelectableText *text = selectableOf(m_view);
        return text && text->contentVersion() == m_version;
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return windowOf(m_view); }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.readOnly = true;
        if (!m_view->isVisible())
            state.invisible = true;
        return state;
    }

    const QWidget *view() const { return m_view; }

protected:
    SelectableText *viewText() const { return selectableOf(m_view); }

    QPointer<QWidget> m_view;
    quint64 m_version;
};

// A formula inside a run of text.
class FormulaPart : public TextPart, public WordsText {
public:
    FormulaPart(QWidget *view, quint64 version, int position) : TextPart(view, version), m_position(position) {}

    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? words() : QString(); }
    using WordsText::text;
    QRect rect() const override
    {
        const SelectableText *source = viewText();
        return source && isValid() ? onScreen(m_view, characterBox(*source, m_position)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Equation; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    }

protected:
    QString words() const override
    {
        const SelectableText *source = viewText();
        return source && isValid() ? source->readableText(m_position, m_position + 1) : QString();
    }
    QRect wordsRect() const override { return rect(); }

private:
    int m_position;
};

// A link inside a run of text, followed as a tap follows it.
class LinkPart : public TextPart, public RangeText, public QAccessibleActionInterface {
public:
    LinkPart(QWidget *view, quint64 version, InlineItem item) : TextPart(view, version), m_item(std::move(item)) {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_item.chip && !m_item.title.isEmpty() ? m_item.title : RangeText::text(0, -1).simplified();
        if (t == QAccessible::Description && !m_item.chip)
            return m_item.title;
        return {};
    }
    using RangeText::text;
    QRect rect() const override
    {
        const SelectableText *text = viewText();
        if (!text || !isValid())
            return {};
        QRectF box;
        for (int p = m_item.from; p < m_item.to; ++p)
            box = box.united(characterBox(*text, p));
        return onScreen(m_view, box);
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state = TextPart::state();
        state.linked = !state.invalid;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // Only an address a tap opens is offered to follow.
    QStringList actionNames() const override
    {
        return isValid() && MarkdownTextView::opens(m_item.href) ? QStringList {pressAction()} : QStringList();
    }
    void doAction(const QString &action) override
    {
        auto *view = qobject_cast<MarkdownTextView *>(m_view.data());
        if (action == pressAction() && view && isValid())
            view->openLink(m_item.href);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    SelectableText *source() const override { return isValid() ? viewText() : nullptr; }
    std::pair<int, int> range() const override { return {m_item.from, m_item.to}; }

private:
    InlineItem m_item;
};

// One cell of a table.
class CellPart : public TextPart, public QAccessibleTableCellInterface, public RangeText {
public:
    CellPart(QWidget *view, quint64 version, int row, int column)
        : TextPart(view, version), m_row(row), m_column(column)
    {
    }

    bool isValid() const override { return TextPart::isValid() && cell().isValid(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? RangeText::text(0, -1) : QString();
    }
    using RangeText::text;
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        return m_row < headerRows() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = TextPart::state();
        state.selectableText = !state.invalid;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

protected:
    SelectableText *source() const override { return isValid() ? viewText() : nullptr; }
    std::pair<int, int> range() const override
    {
        const QTextTableCell c = cell();
        return {c.firstPosition(), c.lastPosition()};
    }

private:
    QTextTableCell cell() const
    {
        const SelectableText *source = viewText();
        QTextTable *table = source ? tableOf(source->textDocument()) : nullptr;
        return table ? table->cellAt(m_row, m_column) : QTextTableCell();
    }
    int headerRows() const { return m_view ? MarkdownBlockBuilder::headerRowsOf(m_view) : 0; }

    int m_row;
    int m_column;
};

// A run of text: a paragraph, a heading, code, a user's message; or a table. The text is looked up on every use:
// while the widget is being destroyed it is a text no more.
class TextAccessible : public QAccessibleWidget, public RangeText, public QAccessibleTableInterface {
public:
    explicit TextAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Paragraph) {}
    ~TextAccessible() override { drop(); }

    QAccessible::Role role() const override
    {
        if (table())
            return QAccessible::Table;
        const QString kind = MarkdownBlockBuilder::kindOf(widget());
        if (kind.size() == 2 && kind.at(0) == QLatin1Char('h') && kind.at(1).isDigit())
            return QAccessible::Heading;
        return QAccessible::Paragraph;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        if (source() && !table()) {
            state.selectableText = true;
            state.multiLine = true;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return source() && !table() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        if (type == QAccessible::TableInterface)
            return table() ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    // The formulas and links of the text as they are read, or the cells of its table row by row; the widget's own
    // children (a scroll bar of code) are no part of what is read.
    int childCount() const override
    {
        refresh();
        return int(m_ids.size());
    }
    QAccessibleInterface *child(int index) const override
    {
        refresh();
        if (index < 0 || index >= int(m_ids.size()))
            return nullptr;
        if (!m_ids[size_t(index)]) {
            QAccessibleInterface *part = nullptr;
            if (QTextTable *t = table())
                part = new CellPart(widget(), m_version, index / t->columns(), index % t->columns());
            else if (const InlineItem &item = m_items[size_t(index)]; item.link)
                part = new LinkPart(widget(), m_version, item);
            else
                part = new FormulaPart(widget(), m_version, item.from);
            m_ids[size_t(index)] = QAccessible::registerAccessibleInterface(part);
        }
        return QAccessible::accessibleInterface(m_ids[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        refresh();
        const auto *part = dynamic_cast<const TextPart *>(child);
        if (!part || part->view() != widget())
            return -1;
        for (size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *part = child(i);
            if (part && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

    // The table.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        QTextTable *t = table();
        if (!t || row < 0 || column < 0 || row >= t->rows() || column >= t->columns())
            return nullptr;
        return child(row * t->columns() + column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface *header = MarkdownBlockBuilder::headerRowsOf(widget()) > 0 ? cellAt(0, column) : nullptr;
        return header ? header->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override
    {
        QTextTable *t = table();
        return t ? t->columns() : 0;
    }
    int rowCount() const override
    {
        QTextTable *t = table();
        return t ? t->rows() : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

protected:
    SelectableText *source() const override { return dynamic_cast<SelectableText *>(widget()); }
    std::pair<int, int> range() const override
    {
        const SelectableText *text = source();
        return {0, text ? text->textLength() : 0};
    }

private:
    QTextTable *table() const
    {
        const SelectableText *text = source();
        return text ? tableOf(text->textDocument()) : nullptr;
    }

    // Forgets the parts made for an earlier content and counts the parts of this one.
    void refresh() const
    {
        const SelectableText *text = source();
        if (!text) {
            drop();
            return;
        }
        if (m_counted && m_version == text->contentVersion())
            return;
        drop();
        m_version = text->contentVersion();
        m_counted = true;
        if (QTextTable *t = table()) {
            m_ids.assign(size_t(t->rows() * t->columns()), 0);
            return;
        }
        m_items = inlineItemsOf(text->textDocument());
        m_ids.assign(m_items.size(), 0);
    }
    void drop() const
    {
        for (const QAccessible::Id id : m_ids) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        m_ids.clear();
        m_items.clear();
        m_counted = false;
    }

    mutable quint64 m_version = 0;
    mutable bool m_counted = false;
    mutable std::vector<QAccessible::Id> m_ids; // 0 until asked for
    mutable std::vector<InlineItem> m_items;
};

QRect CellPart::rect() const
{
    const SelectableText *source = viewText();
    if (!source || !isValid())
        return {};
    const QTextTableCell c = cell();
    const QTextDocument &document = source->textDocument();
    QRectF box;
    for (QTextBlock b = document.findBlock(c.firstPosition()); b.isValid() && b.position() <= c.lastPosition();
         b = b.next())
        box = box.united(document.documentLayout()->blockBoundingRect(b));
    const QTextTableCellFormat f = c.format().toTableCellFormat();
    box.adjust(-f.leftPadding(), -f.topPadding(), f.rightPadding(), f.bottomPadding());
    return onScreen(m_view, box.translated(source->textOrigin()));
}

QList<QAccessibleInterface *> CellPart::columnHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    const int rows = headerRows();
    auto *owner = dynamic_cast<QAccessibleTableInterface *>(parent());
    if (!owner || m_row < rows)
        return headers;
    for (int r = 0; r < rows; ++r) {
        if (QAccessibleInterface *header = owner->cellAt(r, m_column))
            headers.append(header);
    }
    return headers;
}

// A formula on a row of its own.
class FormulaRowAccessible : public QAccessibleWidget, public WordsText {
public:
    explicit FormulaRowAccessible(MathDisplayRow *row) : QAccessibleWidget(row, QAccessible::Equation) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return words();
        return QAccessibleWidget::text(t);
    }
    using WordsText::text;
    // The formula is read whole: the row's viewport and scroll bar are no part of it.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

protected:
    QString words() const override
    {
        const auto *row = qobject_cast<const MathDisplayRow *>(widget());
        return row ? row->tex() : QString();
    }
    QRect wordsRect() const override { return rect(); }
};

// A list: its items in order, without their markers.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget *list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return int(items().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> all = items();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(items().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *item : items()) {
            if (QRect(item->mapToGlobal(QPoint()), item->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(item);
        }
        return nullptr;
    }

private:
    // The items' containers, in the grid's rows.
    QList<QWidget *> items() const
    {
        QList<QWidget *> out;
        auto *grid = qobject_cast<QGridLayout *>(widget()->layout());
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            if (QLayoutItem *item = grid->itemAtPosition(row, 1); item && item->widget())
                out.append(item->widget());
        }
        return out;
    }
};

// One item of a list, named by its text.
class ListItemAccessible : public QAccessibleWidget {
public:
    explicit ListItemAccessible(QWidget *item) : QAccessibleWidget(item, QAccessible::ListItem) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        QStringList words;
        for (QWidget *w : widget()->findChildren<QWidget *>()) {
            if (auto *text = dynamic_cast<SelectableText *>(w); text && w->isVisibleTo(widget()))
                words.append(text->readableText().simplified());
        }
        words.removeAll(QString());
        return words.join(QLatin1Char(' '));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant task = widget()->property(kCheckedProperty);
        const int checked = task.isValid() ? task.toInt() : -1;
        if (checked >= 0) {
            state.checkable = true;
            state.checked = checked > 0;
        }
        return state;
    }
};

QAccessibleInterface *answerFactory(const QString &className, QObject *object)
{
    // Decided once, by the object's own class: the superclasses' names come by only when it was no text of ours.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *row = qobject_cast<MathDisplayRow *>(widget))
        return new FormulaRowAccessible(row);
    if (dynamic_cast<SelectableText *>(widget))
        return new TextAccessible(widget);
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    if (role.toString() == QLatin1String("list"))
        return new ListAccessible(widget);
    if (role.toString() == QLatin1String("listItem"))
        return new ListItemAccessible(widget);
    return nullptr;
}

} // namespace

void installAnswerAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(answerFactory);
        return true;
    }();
    (void)installed;
}

void markAnswerList(QWidget *list)
{
    list->setProperty(kRoleProperty, QStringLiteral("list"));
}

void markAnswerListItem(QWidget *item, int checked)
{
    item->setProperty(kRoleProperty, QStringLiteral("listItem"));
    item->setProperty(kCheckedProperty, checked);
}

} // namespace lumaroq
