#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace lumaroq {

using markdown::Block;
using markdown::BlockType;

namespace {

// Offsets of the line starts, split as the block parser splits lines.
std::vector<size_t> lineStarts(std::string_view text)
{
    std::vector<size_t> starts{0};
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        if (i + 1 < n)
            starts.push_back(i + 1);
    }
    return starts;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && markdown::isAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && markdown::isAsciiSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr size_t kCompactSlack = 256 * 1024;

// The cells of a table row (which lives in the arena) as text in the arena: outer pipes dropped, "\|" turned
// into "|", each cell trimmed.
void tableCells(std::string_view row, MarkdownArena &arena, std::vector<std::string_view> &cells)
{
    cells.clear();
    row = trimmed(row);
    if (!row.empty() && row[0] == '|')
        row.remove_prefix(1);
    if (!row.empty() && row.back() == '|' && !(row.size() >= 2 && row[row.size() - 2] == '\\'))
        row.remove_suffix(1);
    auto add = [&](size_t begin, size_t end, bool escaped) {
        std::string_view cell = row.substr(begin, end - begin);
        while (!cell.empty() && markdown::isSpaceOrTab(cell.front()))
            cell.remove_prefix(1);
        while (!cell.empty() && markdown::isSpaceOrTab(cell.back()))
            cell.remove_suffix(1);
        if (escaped) {
            std::string plain;
            for (size_t i = 0; i < cell.size(); ++i) {
                if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == '|')
                    continue;
                plain += cell[i];
            }
            cell = arena.copy(plain);
        }
        cells.push_back(cell);
    };
    size_t begin = 0;
    bool escaped = false;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            escaped = true;
            ++i;
        } else if (row[i] == '|') {
            add(begin, i, escaped);
            begin = i + 1;
            escaped = false;
        }
    }
    add(begin, row.size(), escaped);
}

class Converter {
public:
    // source is the text being parsed, a copy in the arena.
    Converter(const MarkdownExtensionSet &set, markdown::InlineContext context, MarkdownArena &arena,
              std::string_view source)
        : m_set(set), m_context(context), m_arena(arena), m_source(source), m_parser(m_context, arena),
          m_tasks(set.has(MarkdownBlockSyntax::TaskListItem))
    {
    }

    MarkdownNode convert(const Block *b, bool tight)
    {
        MarkdownNode n;
        n.setLines(b->startLine, b->endLine);
        switch (b->type) {
        case BlockType::Paragraph:
            n.setTag(MarkdownTag::Paragraph);
            inlines(trimmed(b->lines()), n);
            break;
        case BlockType::Heading:
            n.setTag(MarkdownTag(int(MarkdownTag::H1) + std::clamp(b->level, 1, 6) - 1));
            inlines(trimmed(b->lines()), n);
            break;
        case BlockType::ThematicBreak:
            n.setTag(MarkdownTag::ThematicBreak);
            break;
        case BlockType::CodeBlock: {
            n.setTag(MarkdownTag::Pre);
            MarkdownNode *code = m_arena.allocate<MarkdownNode>(1);
            *code = MarkdownNode::element(MarkdownTag::Code);
            const std::string_view info = b->info;
            const size_t word = info.find_first_of(" \t\n");
            if (!info.empty())
                m_arena.setAttribute(*code, "class", m_arena.concat("language-", info.substr(0, word)));
            code->setText(m_arena.copy(b->content));
            n.setChildren(code, 1);
            break;
        }
        case BlockType::HtmlBlock:
            n.setTag(MarkdownTag::Html);
            n.setText(m_arena.copy(b->content));
            break;
        case BlockType::BlockQuote:
            n.setTag(MarkdownTag::BlockQuote);
            children(b, n, false);
            break;
        case BlockType::List: {
            n.setTag(b->ordered ? MarkdownTag::OrderedList : MarkdownTag::BulletList);
            if (b->ordered && b->start != 1)
                m_arena.setAttribute(n, "start", m_arena.copy(std::to_string(b->start)));
            if (b->tight)
                m_arena.setAttribute(n, "tight", "true");
            const size_t base = m_stack.size();
            for (const Block *item : b->children)
                m_stack.push_back(convert(item, b->tight));
            setChildrenFromStack(n, base);
            break;
        }
        case BlockType::Item:
            n.setTag(MarkdownTag::ListItem);
            children(b, n, tight);
            break;
        case BlockType::Table:
            table(b, n);
            break;
        case BlockType::FootnoteDefinition:
            n.setTag(MarkdownTag::Footnote);
            m_arena.setAttribute(n, "label", m_arena.copy(b->label));
            children(b, n, false);
            break;
        case BlockType::Document:
            n.setTag(MarkdownTag::Document);
            children(b, n, false);
            break;
        }
        return n;
    }

    void setLookedUp(std::vector<std::string> *lookedUp) { m_context.lookedUp = lookedUp; }
    size_t footnoteRefsMade() const { return m_parser.footnoteRefsMade(); }

private:
    // One parser for every block: its buffers keep their capacity from block to block. Text nodes are slices
    // of the text they are parsed from, so text that is not a slice of the source is copied into the arena.
    void inlines(std::string_view text, MarkdownNode &n) { m_parser.parse(inArena(text), n); }
    std::string_view inArena(std::string_view text)
    {
        const bool inSource = text.data() >= m_source.data() && text.data() + text.size() <= m_source.data() + m_source.size();
        return inSource ? text : m_arena.copy(text);
    }

    void children(const Block *b, MarkdownNode &n, bool tight)
    {
        const size_t count = b->children.size();
        if (count == 0)
            return;
        const size_t base = m_stack.size();
        for (size_t i = 0; i < count; ++i) {
            const Block *child = b->children[i];
            if (i == 0 && m_tasks && b->type == BlockType::Item && child->type == BlockType::Paragraph) {
                const std::string_view c = child->lines();
                if (c.size() >= 4 && c[0] == '[' && (c[1] == ' ' || c[1] == 'x' || c[1] == 'X') && c[2] == ']'
                    && (c[3] == ' ' || c[3] == '\t')) {
                    m_arena.setAttribute(n, "checked", c[1] == ' ' ? "false" : "true");
                    MarkdownNode p = MarkdownNode::element(MarkdownTag::Paragraph);
                    p.setLines(child->startLine, child->endLine);
                    inlines(trimmed(c.substr(4)), p);
                    m_stack.push_back(p);
                    continue;
                }
            }
            m_stack.push_back(convert(child, tight));
        }
        setChildrenFromStack(n, base);
    }

    // Child arrays are allocated when their children are done, so that the arena fills in the order it is
    // written (writing back into memory allocated long before misses the cache).
    void setChildrenFromStack(MarkdownNode &n, size_t base)
    {
        const size_t count = m_stack.size() - base;
        if (count) {
            n.setChildren(m_arena.copyNodes(m_stack.data() + base, count), count);
        }
        m_stack.resize(base);
    }

    void table(const Block *b, MarkdownNode &n)
    {
        n.setTag(MarkdownTag::Table);
        const size_t columns = b->alignments.size();
        // One "align" attribute per column, shared by all its cells (attribute arrays are copied on write).
        MarkdownAttribute *aligns = columns ? m_arena.allocate<MarkdownAttribute>(columns) : nullptr;
        for (size_t i = 0; i < columns; ++i) {
            const char a = b->alignments[i];
            aligns[i] = MarkdownAttribute{"align", a == 'l' ? "left" : a == 'c' ? "center" : "right"};
        }
        auto row = [&](std::string_view raw, MarkdownTag cellTag, int line) {
            MarkdownNode tr = MarkdownNode::element(MarkdownTag::TableRow);
            tr.setLines(line, line);
            tableCells(inArena(raw), m_arena, m_cells);
            const size_t base = m_stack.size();
            for (size_t i = 0; i < columns; ++i) {
                MarkdownNode cell = MarkdownNode::element(cellTag);
                if (b->alignments[i] != '-')
                    cell.setAttributes(aligns + i, 1);
                if (i < m_cells.size() && !m_cells[i].empty())
                    m_parser.parse(m_cells[i], cell);
                m_stack.push_back(cell);
            }
            setChildrenFromStack(tr, base);
            return tr;
        };
        const size_t sections = m_stack.size();
        MarkdownNode head = MarkdownNode::element(MarkdownTag::TableHead);
        m_stack.push_back(row(b->rows[0], MarkdownTag::TableHeaderCell, b->startLine));
        setChildrenFromStack(head, sections);
        m_stack.push_back(head);
        if (b->rows.size() > 1) {
            MarkdownNode body = MarkdownNode::element(MarkdownTag::TableBody);
            const size_t rows = m_stack.size();
            for (size_t r = 1; r < b->rows.size(); ++r)
                m_stack.push_back(row(b->rows[r], MarkdownTag::TableCell, b->startLine + int(r) + 1));
            setChildrenFromStack(body, rows);
            m_stack.push_back(body);
        }
        setChildrenFromStack(n, sections);
    }

    const MarkdownExtensionSet &m_set;
    markdown::InlineContext m_context;
    MarkdownArena &m_arena;
    std::string_view m_source;
    markdown::InlineParser m_parser;
    bool m_tasks;
    std::vector<std::string_view> m_cells;
    // The children of the blocks being converted.
    std::vector<MarkdownNode> m_stack;
};

void collectFootnoteRefs(const MarkdownNode &n, std::vector<std::string> &out)
{
    if (n.tagId() == MarkdownTag::FootnoteRef) {
        if (const auto *label = n.attribute("label"))
            out.emplace_back(*label);
    }
    for (const auto &c : n.children())
        collectFootnoteRefs(c, out);
}

} // namespace

MarkdownTree MarkdownDocument::tree() const
{
    MarkdownTree tree;
    tree.m_arenas = m_arenas;
    tree.m_own = std::make_shared<MarkdownArena>();
    MarkdownArena &arena = *tree.m_own;
    tree.m_root = MarkdownNode::element(MarkdownTag::Document);
    const size_t count = m_blocks.size() + (m_footnotes.empty() ? 0 : 1);
    MarkdownNode *children = count ? arena.allocate<MarkdownNode>(count) : nullptr;
    for (size_t i = 0; i < m_blocks.size(); ++i)
        children[i] = *m_blocks[i];
    if (!m_footnotes.empty()) {
        MarkdownNode section = MarkdownNode::element(MarkdownTag::Footnotes);
        arena.setChildren(section, m_footnotes);
        children[m_blocks.size()] = section;
    }
    if (count)
        tree.m_root.setChildren(children, count);
    return tree;
}

MarkdownParser::MarkdownParser(MarkdownExtensionSet set) : m_set(std::move(set)) {}

MarkdownDocument MarkdownParser::parse(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

MarkdownDocument MarkdownParser::parse(std::string_view text) const
{
    return build(text, nullptr, 0);
}

size_t MarkdownParser::reusable(std::string_view text, const MarkdownDocument &previous)
{
    const std::string_view old = previous.m_text;
    if (text.size() < old.size() || text.substr(0, old.size()) != old)
        return 0;
    return reusableTail(previous);
}

size_t MarkdownParser::reusableTail(const MarkdownDocument &previous)
{
    const std::string_view old = previous.m_text;
    if (previous.m_tops.size() < 2)
        return 0;
    // The parse starts again at the last top-level block (the open tail), or further up: at a block that began
    // while another was open only when its first line was read as a parse starting there reads it, and that line
    // is finished (a line still growing may yet not close the block above, or read as something else).
    const int lastLine = previous.m_lastLine;
    const bool endsInLine = !old.empty() && old.back() != '\n' && old.back() != '\r';
    size_t reuse = previous.m_tops.size() - 1;
    for (; reuse > 0; --reuse) {
        const MarkdownDocument::Top &top = previous.m_tops[reuse];
        if (top.startsClear || (top.startsAlike && (!endsInLine || top.startLine < lastLine)))
            break;
    }
    return reuse;
}

MarkdownDocument MarkdownParser::parse(std::string_view text, const MarkdownDocument &previous) const
{
    const size_t reuse = reusable(text, previous);
    if (reuse == 0)
        return build(text, nullptr, 0);
    MarkdownDocument copy = previous;
    return build(text.substr(previous.m_text.size()), &copy, reuse);
}

MarkdownDocument MarkdownParser::parse(std::string_view text, MarkdownDocument &&previous) const
{
    const size_t reuse = reusable(text, previous);
    return reuse == 0 ? build(text, nullptr, 0) : build(text.substr(previous.m_text.size()), &previous, reuse);
}

MarkdownDocument MarkdownParser::append(std::string_view chunk, MarkdownDocument &&previous) const
{
    const size_t reuse = reusableTail(previous);
    if (reuse != 0)
        return build(chunk, &previous, reuse);
    std::string text;
    text.reserve(previous.m_text.size() + chunk.size());
    text.append(previous.m_text).append(chunk);
    return build(text, nullptr, 0);
}

namespace {

// Appends text with each NUL read as the replacement character.
void appendCleaned(std::string &out, std::string_view text)
{
    if (std::memchr(text.data(), '\0', text.size()) == nullptr) {
        out.append(text);
        return;
    }
    for (char c : text) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
}

// Room for at least n elements, growing by half at a time so that growing by little at a time stays cheap.
template <typename Vector>
void reserveFor(Vector &v, size_t n)
{
    if (v.capacity() < n)
        v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
}

} // namespace

MarkdownDocument MarkdownParser::build(std::string_view input, MarkdownDocument *previous, size_t reuse) const
{
    // With a previous document, input is only what follows its text.
    // Nodes keep their sizes in 32 bits: a longer text would come out cut short.
    const auto refuseTooLong = [](size_t size) {
        if (size >= std::numeric_limits<uint32_t>::max())
            throw std::length_error("markdown text of 4 GiB or more");
    };
    refuseTooLong(input.size() + (previous ? previous->m_text.size() : 0));
    MarkdownDocument doc;
    auto arena = std::make_shared<MarkdownArena>();
    int firstLine = 0;
    size_t offset = 0;
    // The text from the first block parsed on, in the arena so that nodes can be slices of it, and the whole.
    std::string_view source, whole;
    if (!previous) {
        // NUL is not allowed in the text and reads as the replacement character; each piece is looked at for it
        // while it is still in the cache.
        char *copy = input.empty() ? nullptr : arena->allocateText(input.size());
        bool nul = false;
        constexpr size_t kPiece = 16 * 1024;
        for (size_t at = 0; at < input.size() && !nul; at += kPiece) {
            const size_t n = std::min(kPiece, input.size() - at);
            std::memcpy(copy + at, input.data() + at, n);
            nul = std::memchr(copy + at, '\0', n) != nullptr;
        }
        if (nul) {
            std::string cleaned;
            cleaned.reserve(input.size() + 16);
            appendCleaned(cleaned, input);
            // Each NUL grows the text by two bytes.
            refuseTooLong(cleaned.size());
            doc.m_text = arena->copy(cleaned);
        } else {
            doc.m_text = std::string_view(copy, input.size());
        }
        source = whole = doc.m_text;
    } else {
        firstLine = previous->m_tops[reuse].startLine;
        offset = previous->m_tops[reuse].startOffset;
        // The whole text grows in place when no other document shares it; the arena takes the part parsed again.
        const std::string_view old = previous->m_text;
        std::shared_ptr<std::string> stream = std::move(previous->m_stream);
        const size_t size = old.size() + input.size();
        if (!stream || stream.use_count() != 1 || stream->size() != old.size()) {
            auto own = std::make_shared<std::string>();
            own->reserve(size + size / 2 + 64);
            own->append(old);
            stream = std::move(own);
        } else {
            reserveFor(*stream, size);
        }
        appendCleaned(*stream, input);
        refuseTooLong(stream->size());
        doc.m_stream = std::move(stream);
        doc.m_text = whole = *doc.m_stream;
        source = arena->copy(whole.substr(offset));
    }

    // Labels as they become known, each with the order of its first definition: blocks are converted as soon
    // as they are closed (while their data is still at hand), against the definitions seen so far, and checked
    // against the whole set at the end.
    auto &references = doc.m_referenceMap;
    auto &referenceOrder = doc.m_referenceOrder;
    auto &footnoteLabels = doc.m_footnoteOrder;
    auto defineReference = [&](const markdown::ReferenceDefinition &r) {
        const bool first = references.try_emplace(r.label, r.reference).second;
        if (first)
            referenceOrder.emplace(r.label, referenceOrder.size());
        doc.m_firstReferences.push_back(first);
    };
    auto defineFootnote = [&](std::string_view label) {
        return footnoteLabels.try_emplace(std::string(label), footnoteLabels.size()).second;
    };

    std::unordered_map<std::string, markdown::FootnoteUse> numbers;
    auto countFootnoteRefs = [&numbers, &doc](const MarkdownDocument::Top &top) {
        for (const auto &label : doc.refs(top)) {
            auto [it, added] = numbers.try_emplace(label, markdown::FootnoteUse{int(numbers.size() + 1), 0});
            ++it->second.uses;
        }
    };
    // What the blocks parsed again defined before: a block kept stays valid only while every label it looked up
    // resolves as before.
    std::vector<markdown::ReferenceDefinition> undoneReferences;
    std::vector<std::string> undoneFootnotes;
    size_t keptReferences = 0, keptReferenceLabels = 0, keptFootnoteLabels = 0;
    bool carriedClear = false, carriedAlike = false;
    if (previous) {
        // The blocks before reuse, and everything that follows from them, are taken over; the rest is undone.
        MarkdownDocument &old = *previous;
        const MarkdownDocument::Top &at = old.m_tops[reuse];
        carriedClear = at.startsClear;
        carriedAlike = at.startsAlike;
        doc.m_labels = std::move(old.m_labels);
        doc.m_labels.resize(at.lookedUp);
        doc.m_blocks = std::move(old.m_blocks);
        doc.m_blocks.resize(at.blocksBefore);
        doc.m_keptBlocks = at.blocksBefore;
        doc.m_references = std::move(old.m_references);
        doc.m_firstReferences = std::move(old.m_firstReferences);
        references = std::move(old.m_referenceMap);
        referenceOrder = std::move(old.m_referenceOrder);
        footnoteLabels = std::move(old.m_footnoteOrder);
        keptReferences = doc.m_references.size();
        while (keptReferences > 0 && doc.m_references[keptReferences - 1].line >= firstLine)
            --keptReferences;
        for (size_t i = keptReferences; i < doc.m_references.size(); ++i) {
            if (doc.m_firstReferences[i]) {
                references.erase(doc.m_references[i].label);
                referenceOrder.erase(doc.m_references[i].label);
            }
        }
        undoneReferences.assign(std::make_move_iterator(doc.m_references.begin() + long(keptReferences)),
                                std::make_move_iterator(doc.m_references.end()));
        doc.m_references.resize(keptReferences);
        doc.m_firstReferences.resize(keptReferences);
        doc.m_footnoteTops = std::move(old.m_footnoteTops);
        while (!doc.m_footnoteTops.empty() && doc.m_footnoteTops.back().top >= reuse) {
            const auto &f = doc.m_footnoteTops.back();
            undoneFootnotes.emplace_back(MarkdownDocument::footnoteLabel(old.m_tops[f.top]));
            if (f.first)
                footnoteLabels.erase(undoneFootnotes.back());
            doc.m_footnoteTops.pop_back();
        }
        doc.m_refTops = std::move(old.m_refTops);
        while (!doc.m_refTops.empty() && doc.m_refTops.back() >= reuse)
            doc.m_refTops.pop_back();
        keptReferenceLabels = referenceOrder.size();
        keptFootnoteLabels = footnoteLabels.size();
        for (const size_t t : doc.m_refTops)
            countFootnoteRefs(old.m_tops[t]);

        // Keep the arenas of the reused blocks only: those of blocks parsed again go with the old document.
        doc.m_arenas = std::move(old.m_arenas);
        doc.m_heldBytes = old.m_heldBytes;
        const MarkdownArena *last = old.m_tops[reuse - 1].arena;
        while (!doc.m_arenas.empty() && doc.m_arenas.back().get() != last) {
            doc.m_heldBytes -= doc.m_arenas.back()->bytesHeld();
            doc.m_arenas.pop_back();
        }
        doc.m_tops = std::move(old.m_tops);
        doc.m_tops.resize(reuse);
        doc.m_reused = reuse;
        // Each parse of a stream leaves an arena behind, mostly holding the open tail of its time. Once they hold
        // several times the tree, the reused blocks move into this parse's arena: the memory a document holds
        // stays in proportion to its tree, and the copying, being rare, stays linear over the stream.
        doc.m_compactBytes = old.m_compactBytes;
        if (doc.m_heldBytes > 4 * old.m_compactBytes + kCompactSlack) {
            for (size_t i = 0; i < reuse; ++i) {
                MarkdownDocument::Top &top = doc.m_tops[i];
                for (const MarkdownNode **node : {&top.node, &top.footnote}) {
                    if (*node) {
                        MarkdownNode *moved = arena->allocate<MarkdownNode>(1);
                        *moved = arena->deepCopy(**node);
                        *node = moved;
                    }
                }
                top.arena = arena.get();
                if (top.node)
                    doc.m_blocks[top.blocksBefore] = top.node;
            }
            doc.m_arenas.clear();
            doc.m_heldBytes = 0;
            doc.m_compactBytes = arena->bytesHeld();
        }
    }

    // Room for a block per 64 bytes of text, so that the records rarely move while they grow.
    reserveFor(doc.m_tops, doc.m_tops.size() + (whole.size() - offset) / 64 + 16);
    reserveFor(doc.m_blocks, doc.m_tops.capacity());
    markdown::InlineContext context;
    context.set = &m_set;
    context.references = &references;
    context.footnotes = &footnoteLabels;
    context.footnoteNumbers = &numbers;
    Converter converter(m_set, context, *arena, source);
    markdown::BlockTree tree;
    // The new tops with their blocks (kept only while a second conversion may need them) and how many labels
    // of each kind were known when they were converted.
    // Blocks that looked up a label not (yet) defined: a later definition may change them. Their memory goes
    // back at once all the same; a block that needs converting again is parsed again from its lines.
    struct Pending {
        size_t top;
        size_t block; // in m_blocks, or npos for a footnote definition
        int startLine;
        int endLine;
        size_t knownReferences;
        size_t knownFootnotes;
    };
    std::vector<Pending> pending;
    size_t referencesSeen = 0;
    auto convert = [&](MarkdownDocument::Top &top, const Block *b, size_t startOffset) {
        const uint32_t blocksBefore = top.blocksBefore;
        top = MarkdownDocument::Top();
        top.startLine = b->startLine;
        top.blocksBefore = blocksBefore;
        top.startOffset = startOffset;
        top.startsClear = b->startsClear;
        top.startsAlike = b->startsAlike;
        top.arena = arena.get();
        top.lookedUp = uint32_t(doc.m_labels.size());
        const size_t refsBefore = converter.footnoteRefsMade();
        const MarkdownNode converted = converter.convert(b, false);
        MarkdownNode *node = arena->allocate<MarkdownNode>(1);
        *node = converted;
        top.lookedUpCount = uint32_t(doc.m_labels.size()) - top.lookedUp;
        top.refs = uint32_t(doc.m_labels.size());
        if (converter.footnoteRefsMade() != refsBefore)
            collectFootnoteRefs(*node, doc.m_labels);
        top.refsCount = uint32_t(doc.m_labels.size()) - top.refs;
        if (b->type == BlockType::FootnoteDefinition) {
            top.footnote = node;
        } else {
            top.node = node;
        }
    };
    converter.setLookedUp(&doc.m_labels);
    markdown::BlockParser blockParser(m_set);
    std::vector<bool> firstFootnotes;
    blockParser.setTopLevelListener([&](std::span<const Block *const> blocks) {
        // The batch's definitions count for all of its blocks: the fewer blocks wait on a later definition.
        for (; referencesSeen < tree.references.size(); ++referencesSeen)
            defineReference(tree.references[referencesSeen]);
        firstFootnotes.clear();
        for (const Block *b : blocks) {
            if (b->type == BlockType::FootnoteDefinition)
                firstFootnotes.push_back(defineFootnote(b->label));
        }
        size_t footnote = 0;
        for (const Block *b : blocks) {
            const bool isFootnote = b->type == BlockType::FootnoteDefinition;
            const Pending known{doc.m_tops.size(), isFootnote ? std::string::npos : doc.m_blocks.size(), b->startLine,
                                b->endLine, referenceOrder.size(), footnoteLabels.size()};
            doc.m_tops.emplace_back();
            // The records fill memory that is rarely still in the cache: ask for it a few records ahead.
            __builtin_prefetch(doc.m_tops.data() + doc.m_tops.size() + 4, 1);
            MarkdownDocument::Top &top = doc.m_tops.back();
            top.blocksBefore = uint32_t(doc.m_blocks.size());
            convert(top, b, offset + b->startOffset);
            if (isFootnote)
                doc.m_footnoteTops.push_back({known.top, firstFootnotes[footnote++]});
            else
                doc.m_blocks.push_back(top.node);
            if (top.refsCount != 0)
                doc.m_refTops.push_back(known.top);
            // A block whose labels all resolved, and that numbers no footnotes, is final.
            const auto lookedUp = doc.lookedUp(top);
            const bool final = top.refsCount == 0
                && std::all_of(lookedUp.begin(), lookedUp.end(), [&](const std::string &label) {
                       return !label.empty() && label[0] == '^' ? footnoteLabels.count(label.substr(1)) > 0
                                                                : references.count(label) > 0;
                   });
            if (!final)
                pending.push_back(known);
        }
    });
    auto convertAgain = [&](MarkdownDocument::Top &top, const Pending &p) {
        size_t end = top.startOffset;
        for (int line = p.startLine; line <= p.endLine && end < whole.size(); ++line) {
            end += markdown::findLineEnd(whole.data() + end, whole.size() - end);
            if (end + 1 < whole.size() && whole[end] == '\r' && whole[end + 1] == '\n')
                ++end;
            if (end < whole.size())
                ++end;
        }
        // The block's lines are parsed again from the nearest block up that a parse may start at (the block
        // itself nearly always; a table whose header ended a paragraph is read with that paragraph).
        size_t from = p.top;
        while (from > 0 && !doc.m_tops[from].startsAlike)
            --from;
        const bool alike = doc.m_tops[from].startsAlike;
        const size_t startOffset = alike ? doc.m_tops[from].startOffset : 0;
        const int startLine = alike ? doc.m_tops[from].startLine : 0;
        const bool wasClear = top.startsClear, wasAlike = top.startsAlike;
        markdown::BlockParser again(m_set);
        markdown::BlockTree blocks;
        [[maybe_unused]] int made = 0;
        again.setTopLevelListener([&](std::span<const Block *const> blocks) {
            for (const Block *b : blocks) {
                if (b->startLine == p.startLine && made++ == 0)
                    convert(top, b, top.startOffset);
            }
        });
        // From the arena's copy where it holds the lines, so that the nodes can be slices of them.
        const std::string_view lines = whole.substr(startOffset, end - startOffset);
        again.parse(startOffset >= offset ? source.substr(startOffset - offset, lines.size()) : lines, startLine, blocks);
        top.startsClear = wasClear;
        top.startsAlike = wasAlike;
        // The lines make the block again, beside the blocks before it.
        assert(made == 1);
    };
    blockParser.parse(source, firstLine, tree);
    // The block at the line parsed again was read there as in a parse of the whole text: it keeps what that parse
    // knows of its start.
    if (previous && reuse < doc.m_tops.size() && doc.m_tops[reuse].startLine == firstLine) {
        doc.m_tops[reuse].startsClear = carriedClear;
        doc.m_tops[reuse].startsAlike = carriedAlike;
    }
    doc.m_lastLine = tree.endLine > firstLine ? tree.endLine - 1 : int(lineStarts(whole).size()) - 1;
    for (; referencesSeen < tree.references.size(); ++referencesSeen)
        defineReference(tree.references[referencesSeen]);
    doc.m_references.insert(doc.m_references.end(), std::make_move_iterator(tree.references.begin()),
                            std::make_move_iterator(tree.references.end()));

    if (previous) {
        // Only a label defined by the blocks parsed again, before or now, can resolve otherwise; the blocks kept
        // are looked through only when one does.
        std::unordered_set<std::string> changed;
        auto firstOf = [](std::span<const markdown::ReferenceDefinition> refs, const std::string &label) {
            const auto it = std::find_if(refs.begin(), refs.end(), [&](const auto &r) { return r.label == label; });
            return it == refs.end() ? nullptr : &it->reference;
        };
        const std::span<const markdown::ReferenceDefinition> added(doc.m_references.data() + keptReferences,
                                                                   doc.m_references.size() - keptReferences);
        for (const auto refs : {std::span<const markdown::ReferenceDefinition>(undoneReferences), added}) {
            for (const auto &r : refs) {
                const auto order = referenceOrder.find(r.label);
                if (changed.count(r.label) || (order != referenceOrder.end() && order->second < keptReferenceLabels))
                    continue;
                const markdown::LinkReference *before = firstOf(undoneReferences, r.label);
                const markdown::LinkReference *now = firstOf(added, r.label);
                if (!before || !now || !(*before == *now))
                    changed.insert(r.label);
            }
        }
        std::vector<std::string> addedFootnotes;
        for (size_t i = doc.m_footnoteTops.size(); i-- > 0 && doc.m_footnoteTops[i].top >= reuse;)
            addedFootnotes.emplace_back(MarkdownDocument::footnoteLabel(doc.m_tops[doc.m_footnoteTops[i].top]));
        for (const auto *labels : {&undoneFootnotes, &addedFootnotes}) {
            for (const auto &label : *labels) {
                const auto it = footnoteLabels.find(label);
                if (it != footnoteLabels.end() && it->second < keptFootnoteLabels)
                    continue;
                const bool before = std::find(undoneFootnotes.begin(), undoneFootnotes.end(), label) != undoneFootnotes.end();
                const bool now = std::find(addedFootnotes.begin(), addedFootnotes.end(), label) != addedFootnotes.end();
                if (before != now)
                    changed.insert("^" + label);
            }
        }
        if (!changed.empty()) {
            for (size_t i = 0; i < reuse; ++i) {
                for (const auto &label : doc.lookedUp(doc.m_tops[i])) {
                    if (changed.count(label))
                        return build(whole, nullptr, 0);
                }
            }
        }
    }

    // A block converted before a label it looked up was defined is converted again, and so is every later block
    // that refers to footnotes, as they are numbered in text order.
    auto stale = [&](const MarkdownDocument::Top &top, const Pending &f) {
        for (const auto &label : doc.lookedUp(top)) {
            if (!label.empty() && label[0] == '^') {
                const auto it = footnoteLabels.find(label.substr(1));
                if (it != footnoteLabels.end() && it->second >= f.knownFootnotes)
                    return true;
            } else {
                const auto it = referenceOrder.find(label);
                if (it != referenceOrder.end() && it->second >= f.knownReferences)
                    return true;
            }
        }
        return false;
    };
    // Blocks that are final have no footnote references, so going over the pending ones alone numbers the
    // footnotes in text order.
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!stale(doc.m_tops[pending[i].top], pending[i]))
            continue;
        const size_t first = pending[i].top;
        numbers.clear();
        for (const size_t t : doc.m_refTops) {
            if (t < first)
                countFootnoteRefs(doc.m_tops[t]);
        }
        for (size_t k = i; k < pending.size(); ++k) {
            MarkdownDocument::Top &top = doc.m_tops[pending[k].top];
            if (k == i || top.refsCount != 0 || stale(top, pending[k])) {
                convertAgain(top, pending[k]);
                if (pending[k].block != std::string::npos)
                    doc.m_blocks[pending[k].block] = top.node;
            }
            else
                countFootnoteRefs(top);
        }
        // The blocks converted again put their labels at the end: the ranges go back into the order of the tops,
        // and so do the tops that refer to footnotes.
        const size_t from = first > 0 ? doc.m_tops[first - 1].refs + doc.m_tops[first - 1].refsCount : 0;
        std::vector<std::string> labels;
        for (size_t t = first; t < doc.m_tops.size(); ++t) {
            MarkdownDocument::Top &top = doc.m_tops[t];
            const auto lookedUp = doc.lookedUp(top), refs = doc.refs(top);
            const uint32_t at = uint32_t(from + labels.size());
            labels.insert(labels.end(), std::make_move_iterator(lookedUp.begin()), std::make_move_iterator(lookedUp.end()));
            top.refs = uint32_t(from + labels.size());
            labels.insert(labels.end(), std::make_move_iterator(refs.begin()), std::make_move_iterator(refs.end()));
            top.lookedUp = at;
        }
        doc.m_labels.resize(from);
        doc.m_labels.insert(doc.m_labels.end(), std::make_move_iterator(labels.begin()), std::make_move_iterator(labels.end()));
        while (!doc.m_refTops.empty() && doc.m_refTops.back() >= first)
            doc.m_refTops.pop_back();
        for (size_t t = first; t < doc.m_tops.size(); ++t) {
            if (doc.m_tops[t].refsCount != 0)
                doc.m_refTops.push_back(t);
        }
        break;
    }

    std::unordered_set<std::string_view> defined;
    std::vector<std::pair<int, MarkdownNode>> notes;
    for (const auto &f : doc.m_footnoteTops) {
        const MarkdownDocument::Top &t = doc.m_tops[f.top];
        if (defined.emplace(MarkdownDocument::footnoteLabel(t)).second) {
            const auto it = numbers.find(std::string(MarkdownDocument::footnoteLabel(t)));
            if (it == numbers.end())
                continue;
            MarkdownNode note = *t.footnote;
            arena->setAttribute(note, "number", arena->copy(std::to_string(it->second.number)));
            arena->setAttribute(note, "references", arena->copy(std::to_string(it->second.uses)));
            notes.emplace_back(it->second.number, note);
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &n : notes)
        doc.m_footnotes.push_back(n.second);
    if (!previous)
        doc.m_compactBytes = arena->bytesHeld();
    doc.m_heldBytes += arena->bytesHeld();
    doc.m_arenas.push_back(std::move(arena));
    return doc;
}

} // namespace lumaroq
