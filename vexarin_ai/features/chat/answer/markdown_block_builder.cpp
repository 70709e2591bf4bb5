#include "vexarin_ai/features/chat/answer/markdown_block_builder.h"

#include "vexarin_ai/features/chat/answer/answer_accessible.h"
#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/link_opener.h"
#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/answer/markdown_inline_builder.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr char kKindProperty[] = "markdownKind";
// What a built widget shows, as a hash of its element: a streamed block whose parts hash the same keeps their
// widgets, and only the part that grew is built or filled again.
constexpr char kHashProperty[] = "markdownHash";
// A table's rows: each row's hash (with whether it is a header row) and its number of cells.
constexpr char kRowHashesProperty[] = "markdownRowHashes";
constexpr char kRowCellsProperty[] = "markdownRowCells";
constexpr char kHeaderRowsProperty[] = "markdownHeaderRows";

// FNV-1a over the element's tag, attributes, text and children; source lines do not change what is shown.
class NodeHash {
public:
    void add(std::string_view bytes)
    {
        for (const char c : bytes)
            step(uchar(c));
        step(0xFF); // ends the field, so that "ab" + "c" and "a" + "bc" differ
    }
    void add(quint64 n)
    {
        for (int i = 0; i < 8; ++i)
            step(uchar(n >> (8 * i)));
    }
    void add(const MarkdownNode &node)
    {
        add(quint64(node.tagId()));
        add(quint64(node.attributes().size()));
        for (const MarkdownAttribute &a : node.attributes()) {
            add(a.name);
            add(a.value);
        }
        add(node.text());
        add(quint64(node.children().size()));
        for (const MarkdownNode &child : node.children())
            add(child);
    }
    quint64 value() const { return m_value; }

private:
    void step(uchar byte)
    {
        m_value ^= byte;
        m_value *= 0x100000001b3ULL;
    }
    quint64 m_value = 0xcbf29ce484222325ULL;
};

quint64 hashOf(const MarkdownNode &node)
{
    NodeHash h;
    h.add(node);
    return h.value();
}

quint64 rowHashOf(const MarkdownNode &row, bool header)
{
    NodeHash h;
    h.add(quint64(header));
    h.add(row);
    return h.value();
}

// A list's own attributes (tight, start), which every item's look depends on.
constexpr char kHeadProperty[] = "markdownHead";

quint64 headHashOf(const MarkdownNode &node)
{
    NodeHash h;
    for (const MarkdownAttribute &a : node.attributes()) {
        h.add(a.name);
        h.add(a.value);
    }
    return h.value();
}

bool shows(const QWidget *w, quint64 hash)
{
    const QVariant v = w->property(kHashProperty);
    return v.isValid() && v.toULongLong() == hash;
}

QString attributeText(const MarkdownNode &node, std::string_view name)
{
    const std::string_view *v = node.attribute(name);
    return v ? qText(*v) : QString();
}

QTextBlockFormat lineFormat(qreal lineHeight)
{
    QTextBlockFormat f;
    f.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    return f;
}

bool isDisplayMath(const MarkdownNode &n)
{
    if (n.tagId() != MarkdownTag::Math)
        return false;
    const std::string_view *d = n.attribute("display");
    return d && *d == "1";
}

class Marker : public QWidget {
public:
    Marker(const QString &text, Qt::Alignment align, int checked, const QFont &font, const QColor &colour,
           QSize size, QWidget *parent)
        : QWidget(parent), m_text(text), m_align(align), m_checked(checked), m_colour(colour)
    {
        setFont(font);
        setFixedSize(size);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QString text() const { return m_text; }
    int checked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A painter starts in the window's direction: "1." of an English answer would read ".1" in Arabic.
        p.setLayoutDirection(layoutDirection());
        p.setPen(m_colour);
        if (m_checked >= 0) {
            const qreal s = 14;
            const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            if (m_checked) {
                QPen pen(m_colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setPen(pen);
                p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 7.5), box.topLeft() + QPointF(6, 10.5),
                                          box.topLeft() + QPointF(11, 4)}));
            }
            return;
        }
        p.drawText(rect(), m_align | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
    Qt::Alignment m_align;
    int m_checked;
    QColor m_colour;
};

// A block quote: its blocks beside a 3-wide bar in the primary colour, on the side the answer starts from.
class QuoteBlock : public QWidget {
public:
    QuoteBlock(const QColor &bar, QWidget *parent) : QWidget(parent), m_bar(bar)
    {
        auto *l = new QVBoxLayout(this);
        l->setSpacing(0);
        placeMargin();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, 3, height())), m_bar);
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            placeMargin();
    }

private:
    // A layout keeps its left and right margins as given in either direction.
    void placeMargin()
    {
        const int room = 15;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        layout()->setContentsMargins(rtl ? 0 : room, 0, rtl ? room : 0, 0);
    }

    QColor m_bar;
};

class Rule : public QWidget {
public:
    Rule(const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

QVBoxLayout *column(QWidget *w, int spacing)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

} // namespace

MarkdownBlockBuilder::MarkdownBlockBuilder(const MarkdownStyleSheet &style, const QMap<qint64, Source> &linked,
                                           const AnswerContext &context)
    : m_style(style), m_linked(linked), m_context(context), m_opener(linkOpener(context))
{
    installAnswerAccessibility();
}

QString MarkdownBlockBuilder::kindOf(const QWidget *widget)
{
    return widget->property(kKindProperty).toString();
}

int MarkdownBlockBuilder::headerRowsOf(const QWidget *table)
{
    return table->property(kHeaderRowsProperty).toInt();
}

QWidget *MarkdownBlockBuilder::build(const MarkdownNode &block, QWidget *parent) const
{
    return build(block, Scope{.text = m_style.text, .listLevel = 0}, parent);
}

QWidget *MarkdownBlockBuilder::build(const MarkdownNode &block, const Scope &scope, QWidget *parent) const
{
    QWidget *w = nullptr;
    switch (block.tagId()) {
    case MarkdownTag::Paragraph:
        w = paragraph(block, scope, parent);
        break;
    case MarkdownTag::H1: case MarkdownTag::H2: case MarkdownTag::H3:
    case MarkdownTag::H4: case MarkdownTag::H5: case MarkdownTag::H6:
        w = heading(block, int(block.tagId()) - int(MarkdownTag::H1), scope, parent);
        break;
    case MarkdownTag::Pre: {
        const auto code = AssistantMarkdown::codeBlockOf(block);
        w = new CodeBlock(code.code, code.language, m_style, m_context, parent);
        break;
    }
    case MarkdownTag::BulletList:
    case MarkdownTag::OrderedList:
        w = list(block, scope, parent);
        break;
    case MarkdownTag::BlockQuote:
        w = quote(block, scope, parent);
        break;
    case MarkdownTag::Table:
        w = table(block, scope, parent);
        break;
    case MarkdownTag::ThematicBreak:
        w = new Rule(m_style.rule, parent);
        break;
    case MarkdownTag::Html: {
        // Raw HTML is never markup here: its literal text.
        QString text = qText(block.text());
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        w = literal(text, scope, parent);
        break;
    }
    default:
        if (!block.children().empty() && !block.children().front().isText())
            w = container(block, scope, parent, m_style.blockSpacing);
        else
            w = literal(qText(block.textContent()), scope, parent);
        break;
    }
    w->setProperty(kKindProperty, QString::fromLatin1(block.tag().data(), qsizetype(block.tag().size())));
    w->setProperty(kHashProperty, hashOf(block));
    return w;
}

bool MarkdownBlockBuilder::update(QWidget *widget, const MarkdownNode &block) const
{
    return update(widget, block, Scope{.text = m_style.text, .listLevel = 0});
}

bool MarkdownBlockBuilder::update(QWidget *widget, const MarkdownNode &block, const Scope &scope) const
{
    const QString kind = QString::fromLatin1(block.tag().data(), qsizetype(block.tag().size()));
    if (widget->property(kKindProperty).toString() != kind)
        return false;
    const quint64 hash = hashOf(block);
    if (shows(widget, hash))
        return true;
    bool updated = false;
    switch (block.tagId()) {
    case MarkdownTag::Pre: {
        auto *code = qobject_cast<CodeBlock *>(widget);
        const auto text = AssistantMarkdown::codeBlockOf(block);
        if (!code || code->language() != text.language)
            return false;
        code->setCode(text.code);
        updated = true;
        break;
    }
    case MarkdownTag::Paragraph: {
        auto *view = qobject_cast<MarkdownTextView *>(widget);
        const auto children = block.children();
        if (!view || std::any_of(children.begin(), children.end(), isDisplayMath))
            return false;
        fillParagraph(view, block, scope);
        updated = true;
        break;
    }
    case MarkdownTag::H1: case MarkdownTag::H2: case MarkdownTag::H3:
    case MarkdownTag::H4: case MarkdownTag::H5: case MarkdownTag::H6: {
        auto *view = qobject_cast<MarkdownTextView *>(widget);
        if (!view)
            return false;
        fillHeading(view, block, int(block.tagId()) - int(MarkdownTag::H1), scope);
        updated = true;
        break;
    }
    case MarkdownTag::Table: {
        auto *view = qobject_cast<MarkdownTextView *>(widget);
        updated = view && updateTable(view, block, scope);
        break;
    }
    case MarkdownTag::BulletList:
    case MarkdownTag::OrderedList:
        updated = updateList(widget, block, scope);
        break;
    case MarkdownTag::BlockQuote: {
        QLayoutItem *inner = widget->layout() ? widget->layout()->itemAt(0) : nullptr;
        updated = inner && inner->widget()
                  && updateContainer(inner->widget(), block,
                                     Scope{.text = m_style.quoteText, .listLevel = scope.listLevel});
        break;
    }
    default:
        break;
    }
    if (updated)
        widget->setProperty(kHashProperty, hash);
    return updated;
}

bool MarkdownBlockBuilder::updateContainer(QWidget *box, const MarkdownNode &parentNode, const Scope &scope) const
{
    QLayout *l = box->layout();
    if (!l)
        return false;
    // The children the container shows a widget for, as container() chose them.
    std::vector<const MarkdownNode *> shown;
    for (const MarkdownNode &child : parentNode.children()) {
        if (!child.isText() || !qText(child.text()).trimmed().isEmpty())
            shown.push_back(&child);
    }
    std::vector<QWidget *> widgets;
    for (int j = 0; j < l->count(); ++j) {
        QWidget *w = l->itemAt(j)->widget();
        if (!w)
            return false;
        widgets.push_back(w);
    }
    size_t k = 0;
    while (k < shown.size() && k < widgets.size() && shows(widgets[k], hashOf(*shown[k])))
        ++k;
    // Usually the last child grew: update it where it stands.
    if (k < shown.size() && k < widgets.size() && !shown[k]->isText() && update(widgets[k], *shown[k], scope))
        ++k;
    for (size_t j = k; j < widgets.size(); ++j)
        delete widgets[j];
    for (size_t j = k; j < shown.size(); ++j) {
        QWidget *w = shown[j]->isText() ? literal(qText(shown[j]->text()), scope, box) : build(*shown[j], scope, box);
        if (shown[j]->isText())
            w->setProperty(kHashProperty, hashOf(*shown[j]));
        l->addWidget(w);
        w->show();
    }
    return true;
}

bool MarkdownBlockBuilder::updateList(QWidget *box, const MarkdownNode &listNode, const Scope &scope) const
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid || box->property(kHeadProperty).toULongLong() != headHashOf(listNode))
        return false;
    const bool ordered = listNode.tagId() == MarkdownTag::OrderedList;
    const bool tight = listNode.attribute("tight") != nullptr;
    const qint64 start = ordered && listNode.attribute("start") ? attributeText(listNode, "start").toLongLong() : 1;
    const Scope inner{.text = scope.text, .listLevel = scope.listLevel + 1};
    const auto items = listNode.children();
    int shown = 0;
    while (grid->itemAtPosition(shown, 1))
        ++shown;
    if (int(items.size()) < shown)
        return false; // an item went away: built again
    for (int index = 0; index < int(items.size()); ++index) {
        const MarkdownNode &item = items[size_t(index)];
        int checked = -1;
        if (const std::string_view *c = item.attribute("checked"))
            checked = *c == "true" ? 1 : 0;
        if (index < shown) {
            QWidget *itemBox = grid->itemAtPosition(index, 1)->widget();
            const quint64 hash = hashOf(item);
            if (shows(itemBox, hash))
                continue;
            updateContainer(itemBox, item, inner);
            markAnswerListItem(itemBox, checked);
            itemBox->setProperty(kHashProperty, hash);
            // A task item's box comes with its first words.
            QLayoutItem *markerItem = grid->itemAtPosition(index, 0);
            auto *marker = markerItem ? static_cast<Marker *>(markerItem->widget()) : nullptr;
            if (marker && marker->checked() != checked) {
                delete marker;
                QWidget *m = listMarker(index, ordered, scope.listLevel, start + index, m_style, scope.text, checked, box);
                grid->addWidget(m, index, 0, Qt::AlignTop);
                m->show();
            }
            continue;
        }
        QWidget *m = listMarker(index, ordered, scope.listLevel, start + index, m_style, scope.text, checked, box);
        grid->addWidget(m, index, 0, Qt::AlignTop);
        QWidget *itemBox = container(item, inner, box, tight ? 4 : m_style.blockSpacing);
        markAnswerListItem(itemBox, checked);
        itemBox->setProperty(kHashProperty, hashOf(item));
        grid->addWidget(itemBox, index, 1);
        m->show();
        itemBox->show();
    }
    return true;
}

void MarkdownBlockBuilder::fillParagraph(MarkdownTextView *view, const MarkdownNode &p, const Scope &scope) const
{
    view->startChange();
    QTextDocument *doc = view->document();
    doc->clear();
    QTextCursor c(doc);
    c.setBlockFormat(lineFormat(m_style.paragraphLineHeight));
    insertInlines(c, p, textFormat(m_style.paragraph, scope.text), MarkdownInlineContext{m_style, m_linked});
    view->contentChanged();
}

QWidget *MarkdownBlockBuilder::paragraph(const MarkdownNode &p, const Scope &scope, QWidget *parent) const
{
    const auto children = p.children();
    if (std::none_of(children.begin(), children.end(), isDisplayMath)) {
        auto *view = new MarkdownTextView(m_opener, parent);
        fillParagraph(view, p, scope);
        return view;
    }
    // Display formulas stand on rows of their own between the runs of text around them.
    auto *box = new QWidget(parent);
    QVBoxLayout *l = column(box, 0);
    const MarkdownInlineContext ctx{m_style, m_linked};
    MarkdownTextView *run = nullptr;
    QTextCursor cursor;
    for (const MarkdownNode &child : children) {
        if (isDisplayMath(child)) {
            if (run)
                run->contentChanged();
            run = nullptr;
            l->addWidget(new MathDisplayRow(attributeText(child, "tex"), qText(child.text()), m_style.paragraph,
                                            scope.text, box));
            continue;
        }
        if (child.isText() && !run && qText(child.text()).trimmed().isEmpty())
            continue;
        if (!run) {
            run = new MarkdownTextView(m_opener, box);
            l->addWidget(run);
            cursor = QTextCursor(run->document());
            cursor.setBlockFormat(lineFormat(m_style.paragraphLineHeight));
        }
        insertInline(cursor, child, textFormat(m_style.paragraph, scope.text), ctx);
    }
    if (run)
        run->contentChanged();
    return box;
}

QWidget *MarkdownBlockBuilder::heading(const MarkdownNode &h, int level, const Scope &scope, QWidget *parent) const
{
    auto *view = new MarkdownTextView(m_opener, parent);
    fillHeading(view, h, level, scope);
    return view;
}

void MarkdownBlockBuilder::fillHeading(MarkdownTextView *view, const MarkdownNode &h, int level,
                                       const Scope &scope) const
{
    view->startChange();
    QTextDocument *doc = view->document();
    doc->clear();
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setTopMargin(m_style.headingSpaceAbove[size_t(level)]);
    doc->rootFrame()->setFrameFormat(frame);
    const QFont &font = m_style.headings[size_t(level)];
    QTextCursor c(doc);
    c.setBlockFormat(lineFormat(font.pixelSize() * m_style.headingLineHeight));
    insertInlines(c, h, textFormat(font, scope.text), MarkdownInlineContext{m_style, m_linked});
    view->contentChanged();
}

QWidget *MarkdownBlockBuilder::literal(const QString &text, const Scope &scope, QWidget *parent) const
{
    auto *view = new MarkdownTextView(m_opener, parent);
    QTextCursor c(view->document());
    c.setBlockFormat(lineFormat(m_style.paragraphLineHeight));
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    c.insertText(t, textFormat(m_style.paragraph, scope.text));
    view->contentChanged();
    return view;
}

QWidget *MarkdownBlockBuilder::container(const MarkdownNode &parentNode, const Scope &scope, QWidget *parent,
                                         int spacing) const
{
    auto *box = new QWidget(parent);
    QVBoxLayout *l = column(box, spacing);
    for (const MarkdownNode &child : parentNode.children()) {
        if (child.isText()) {
            if (!qText(child.text()).trimmed().isEmpty()) {
                QWidget *w = literal(qText(child.text()), scope, box);
                w->setProperty(kHashProperty, hashOf(child));
                l->addWidget(w);
            }
            continue;
        }
        l->addWidget(build(child, scope, box));
    }
    return box;
}

QWidget *MarkdownBlockBuilder::listMarker(int index, bool ordered, int level, qint64 number,
                                          const MarkdownStyleSheet &style, const QColor &colour, int checked,
                                          QWidget *parent)
{
    const QSize size(style.listIndent - style.markerGap, qCeil(style.paragraphLineHeight));
    if (checked >= 0)
        return new Marker(QString(), Qt::AlignHCenter, checked, style.paragraph, colour, size, parent);
    if (!ordered)
        return new Marker(QStringLiteral("\u2022"), Qt::AlignHCenter, -1, style.paragraph, colour, size, parent);
    auto *m = new Marker(QString::number(number) + QLatin1Char('.'), Qt::AlignRight, -1, style.paragraph, colour,
                         size, parent);
    m->setObjectName(QStringLiteral("list-number-%1-%2").arg(level).arg(index));
    return m;
}

QWidget *MarkdownBlockBuilder::list(const MarkdownNode &listNode, const Scope &scope, QWidget *parent) const
{
    const bool ordered = listNode.tagId() == MarkdownTag::OrderedList;
    const bool tight = listNode.attribute("tight") != nullptr;
    // The list's own start number counts: an answer that breaks its numbered steps with code goes on counting.
    const qint64 start = ordered && listNode.attribute("start") ? attributeText(listNode, "start").toLongLong() : 1;
    auto *box = new QWidget(parent);
    markAnswerList(box);
    box->setProperty(kHeadProperty, headHashOf(listNode));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(m_style.markerGap);
    grid->setVerticalSpacing(tight ? 4 : m_style.blockSpacing);
    grid->setColumnStretch(1, 1);
    const Scope inner{.text = scope.text, .listLevel = scope.listLevel + 1};
    int index = 0;
    for (const MarkdownNode &item : listNode.children()) {
        int checked = -1;
        if (const std::string_view *c = item.attribute("checked"))
            checked = *c == "true" ? 1 : 0;
        const qint64 number = start + index;
        grid->addWidget(listMarker(index, ordered, scope.listLevel, number, m_style, scope.text, checked, box), index,
                        0, Qt::AlignTop);
        QWidget *itemBox = container(item, inner, box, tight ? 4 : m_style.blockSpacing);
        markAnswerListItem(itemBox, checked);
        itemBox->setProperty(kHashProperty, hashOf(item));
        grid->addWidget(itemBox, index, 1);
        ++index;
    }
    return box;
}

QWidget *MarkdownBlockBuilder::quote(const MarkdownNode &quoteNode, const Scope &scope, QWidget *parent) const
{
    auto *box = new QuoteBlock(m_style.quoteBar, parent);
    QLayout *l = box->layout();
    l->addWidget(container(quoteNode, Scope{.text = m_style.quoteText, .listLevel = scope.listLevel}, box,
                           m_style.blockSpacing));
    return box;
}

namespace {

struct TableRows {
    std::vector<std::pair<const MarkdownNode *, bool>> rows; // a row and whether it is a header row
    int columns = 0;
};

TableRows rowsOf(const MarkdownNode &tableNode)
{
    TableRows out;
    for (const MarkdownNode &section : tableNode.children()) {
        for (const MarkdownNode &row : section.children())
            out.rows.emplace_back(&row, section.tagId() == MarkdownTag::TableHead);
    }
    for (const auto &[row, header] : out.rows)
        out.columns = qMax(out.columns, int(row->children().size()));
    return out;
}

void keepRows(QWidget *view, const TableRows &table)
{
    QList<qulonglong> hashes;
    QList<int> cells;
    int headerRows = 0;
    for (const auto &[row, header] : table.rows) {
        hashes.append(rowHashOf(*row, header));
        cells.append(int(row->children().size()));
        if (header && headerRows == hashes.size() - 1)
            ++headerRows;
    }
    view->setProperty(kRowHashesProperty, QVariant::fromValue(hashes));
    view->setProperty(kRowCellsProperty, QVariant::fromValue(cells));
    view->setProperty(kHeaderRowsProperty, headerRows);
}

} // namespace

void MarkdownBlockBuilder::fillRow(QTextTable *t, int r, const MarkdownNode &row, bool header,
                                   const Scope &scope) const
{
    const MarkdownInlineContext ctx{m_style, m_linked};
    int col = 0;
    for (const MarkdownNode &cell : row.children()) {
        QTextTableCell tc = t->cellAt(r, col);
        QTextTableCellFormat cf = tc.format().toTableCellFormat();
        cf.setLeftPadding(10);
        cf.setRightPadding(10);
        cf.setTopPadding(6);
        cf.setBottomPadding(6);
        if (header)
            cf.setBackground(m_style.tableHeaderBackground);
        tc.setFormat(cf);
        QTextCursor cc = tc.firstCursorPosition();
        // A row filled before holds its earlier text.
        cc.setPosition(tc.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cc.removeSelectedText();
        QTextBlockFormat bf = lineFormat(m_style.paragraphLineHeight);
        const QString align = attributeText(cell, "align");
        bf.setAlignment(align == QLatin1String("center") ? Qt::AlignHCenter
                        : align == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft);
        cc.setBlockFormat(bf);
        QTextCharFormat f = textFormat(m_style.paragraph, scope.text);
        if (header)
            f.setFontWeight(600);
        insertInlines(cc, cell, f, ctx);
        ++col;
    }
}

QWidget *MarkdownBlockBuilder::table(const MarkdownNode &tableNode, const Scope &scope, QWidget *parent) const
{
    const TableRows table = rowsOf(tableNode);
    auto *view = new MarkdownTextView(m_opener, parent);
    if (table.rows.empty() || table.columns == 0)
        return view;
    QTextCursor c(view->document());
    QTextTableFormat tf;
    tf.setBorder(0.5);
    tf.setBorderBrush(m_style.tableBorder);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    tf.setAlignment(Qt::AlignLeft);
    QTextTable *t = c.insertTable(int(table.rows.size()), table.columns, tf);
    for (int r = 0; r < int(table.rows.size()); ++r)
        fillRow(t, r, *table.rows[size_t(r)].first, table.rows[size_t(r)].second, scope);
    keepRows(view, table);
    view->contentChanged();
    return view;
}

bool MarkdownBlockBuilder::updateTable(MarkdownTextView *view, const MarkdownNode &tableNode,
                                       const Scope &scope) const
{
    const TableRows table = rowsOf(tableNode);
    const QList<qulonglong> hashes = view->property(kRowHashesProperty).value<QList<qulonglong>>();
    const QList<int> cells = view->property(kRowCellsProperty).value<QList<int>>();
    const QList<QTextFrame *> frames = view->document()->rootFrame()->childFrames();
    QTextTable *t = frames.size() == 1 ? qobject_cast<QTextTable *>(frames.front()) : nullptr;
    // Only a table that keeps its columns and grows at the bottom is updated; anything else is built again.
    if (!t || t->columns() != table.columns || t->rows() != hashes.size() || cells.size() != hashes.size()
        || qsizetype(table.rows.size()) < hashes.size())
        return false;
    for (int r = 0; r < int(hashes.size()); ++r) {
        const auto &[row, header] = table.rows[size_t(r)];
        // A cell that a row no longer has would keep the look of a filled one.
        if (rowHashOf(*row, header) != hashes[r] && int(row->children().size()) < cells[r])
            return false;
    }
    view->startChange();
    if (qsizetype(table.rows.size()) > hashes.size())
        t->appendRows(int(table.rows.size() - size_t(hashes.size())));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const auto &[row, header] = table.rows[size_t(r)];
        if (r < hashes.size() && rowHashOf(*row, header) == hashes[r])
            continue;
        fillRow(t, r, *row, header, scope);
    }
    keepRows(view, table);
    view->contentChanged();
    return true;
}

QWidget *MarkdownBlockBuilder::buildFootnotes(const std::vector<MarkdownNode> &notes, QWidget *parent) const
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("footnotes"));
    QVBoxLayout *l = column(box, m_style.blockSpacing);
    l->addWidget(new Rule(m_style.rule, box));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(m_style.markerGap);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    l->addLayout(grid);
    const Scope scope{.text = m_style.muted, .listLevel = 0};
    int index = 0;
    for (const MarkdownNode &note : notes) {
        const qint64 number = attributeText(note, "number").toLongLong();
        auto *marker = new Marker(QString::number(number) + QLatin1Char('.'), Qt::AlignRight, -1, m_style.paragraph,
                                  m_style.muted,
                                  QSize(m_style.listIndent - m_style.markerGap, qCeil(m_style.paragraphLineHeight)),
                                  box);
        marker->setObjectName(QStringLiteral("footnote-%1").arg(number));
        grid->addWidget(marker, index, 0, Qt::AlignTop);
        grid->addWidget(container(note, scope, box, 4), index, 1);
        ++index;
    }
    return box;
}

} // namespace lumaroq
