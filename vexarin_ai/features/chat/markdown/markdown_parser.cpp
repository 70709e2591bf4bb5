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

MarkdownDocument MarkdownParser::parse(std::string_view text, const MarkdownDocument &previous) const
{
    const std::string_view old = previous.m_text;
    if (previous.m_tops.size() < 2 || text.size() < old.size() || text.substr(0, old.size()) != old)
        return build(text, nullptr, 0);
    // The open tail is the last top-level block; when the old text ends inside a line that started a block,
    // the block before it is open again too (the finished line may no longer interrupt it).
    size_t reuse = previous.m_tops.size() - 1;
    const int lastLine = previous.m_lastLine;
    const bool endsInLine = !old.empty() && old.back() != '\n' && old.back() != '\r';
    if (endsInLine && previous.m_tops[reuse].startLine >= lastLine)
        --reuse;
    return reuse == 0 ? build(text, nullptr, 0) : build(text, &previous, reuse);
}

MarkdownDocument MarkdownParser::build(std::string_view input, const MarkdownDocument *previous, size_t reuse) const
{
    // Nodes keep their sizes in 32 bits: a longer text would come out cut short.
    const auto refuseTooLong = [](size_t size) {
        if (size >= std::numeric_limits<uint32_t>::max())
            throw std::length_error("markdown text of 4 GiB or more");
    };
    refuseTooLong(input.size());
    MarkdownDocument doc;
    auto arena = std::make_shared<MarkdownArena>();
    // The text is copied into the parse's arena, so that nodes can be slices of it. NUL is not allowed in the
    // text and reads as the replacement character; each piece is looked at for it while it is still in the cache.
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
        for (char c : input) {
            if (c == '\0')
                cleaned += "\xEF\xBF\xBD";
            else
                cleaned += c;
        }
        // Each NUL grows the text by two bytes.
        refuseTooLong(cleaned.size());
        doc.m_text = arena->copy(cleaned);
    } else {
        doc.m_text = std::string_view(copy, input.size());
    }
    const std::string_view text = doc.m_text;

    int firstLine = 0;
    size_t offset = 0;
    if (previous) {
        firstLine = previous->m_tops[reuse].startLine;
        offset = previous->m_tops[reuse].startOffset;
    }
    // Labels as they become known, each with the order of its first definition: blocks are converted as soon
    // as they are closed (while their data is still at hand), against the definitions seen so far, and checked
    // against the whole set at the end.
    std::unordered_map<std::string, markdown::LinkReference> references;
    std::unordered_map<std::string, size_t> referenceOrder;
    std::unordered_map<std::string, size_t> footnoteLabels;
    auto defineReference = [&](const markdown::ReferenceDefinition &r) {
        if (references.try_emplace(r.label, r.reference).second)
            referenceOrder.emplace(r.label, referenceOrder.size());
    };
    auto defineFootnote = [&](std::string_view label) {
        footnoteLabels.try_emplace(std::string(label), footnoteLabels.size());
    };
    if (previous) {
        for (const auto &r : previous->m_references) {
            if (r.line < firstLine) {
                doc.m_references.push_back(r);
                defineReference(r);
            }
        }
        for (size_t i = 0; i < reuse; ++i) {
            const std::string_view label = MarkdownDocument::footnoteLabel(previous->m_tops[i]);
            if (!label.empty())
                defineFootnote(label);
        }
    }

    std::unordered_map<std::string, markdown::FootnoteUse> numbers;
    auto countFootnoteRefs = [&numbers, &doc](const MarkdownDocument::Top &top) {
        for (const auto &label : doc.refs(top)) {
            auto [it, added] = numbers.try_emplace(label, markdown::FootnoteUse{int(numbers.size() + 1), 0});
            ++it->second.uses;
        }
    };
    if (previous) {
        // Keep the arenas of the reused blocks only: those of blocks parsed again go with the old document.
        size_t next = 0;
        for (size_t i = 0; i < reuse; ++i) {
            const MarkdownArena *home = previous->m_tops[i].arena;
            if (doc.m_arenas.empty() || doc.m_arenas.back().get() != home) {
                while (next < previous->m_arenas.size() && previous->m_arenas[next].get() != home)
                    ++next;
                if (next < previous->m_arenas.size())
                    doc.m_arenas.push_back(previous->m_arenas[next]);
            }
        }
        doc.m_tops.reserve(reuse);
        for (size_t i = 0; i < reuse; ++i) {
            MarkdownDocument::Top top = previous->m_tops[i];
            const auto oldLookedUp = previous->lookedUp(top), oldRefs = previous->refs(top);
            top.lookedUp = uint32_t(doc.m_labels.size());
            doc.m_labels.insert(doc.m_labels.end(), oldLookedUp.begin(), oldLookedUp.end());
            top.refs = uint32_t(doc.m_labels.size());
            doc.m_labels.insert(doc.m_labels.end(), oldRefs.begin(), oldRefs.end());
            doc.m_tops.push_back(top);
            countFootnoteRefs(doc.m_tops.back());
        }
        doc.m_reused = reuse;
        // Each parse of a stream leaves an arena behind, mostly holding the open tail of its time. Once they hold
        // several times the tree, the reused blocks move into this parse's arena: the memory a document holds
        // stays in proportion to its tree, and the copying, being rare, stays linear over the stream.
        size_t held = 0;
        for (const auto &a : doc.m_arenas)
            held += a->bytesHeld();
        doc.m_compactBytes = previous->m_compactBytes;
        if (held > 4 * previous->m_compactBytes + kCompactSlack) {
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
            }
            doc.m_arenas.clear();
            doc.m_compactBytes = arena->bytesHeld();
        }
    }

    // Room for a block per 64 bytes of text, so that the records rarely move while they grow.
    doc.m_tops.reserve(doc.m_tops.size() + (text.size() - offset) / 64 + 16);
    doc.m_blocks.reserve(doc.m_tops.capacity());
    // The blocks in order as they are made, and where the footnote definitions are among the tops.
    std::vector<size_t> footnoteTops;
    for (size_t i = 0; i < doc.m_tops.size(); ++i) {
        if (doc.m_tops[i].node)
            doc.m_blocks.push_back(doc.m_tops[i].node);
        else if (doc.m_tops[i].footnote)
            footnoteTops.push_back(i);
    }
    markdown::InlineContext context;
    context.set = &m_set;
    context.references = &references;
    context.footnotes = &footnoteLabels;
    context.footnoteNumbers = &numbers;
    Converter converter(m_set, context, *arena, text);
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
        top = MarkdownDocument::Top();
        top.startLine = b->startLine;
        top.startOffset = startOffset;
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
    blockParser.setTopLevelListener([&](std::span<const Block *const> blocks) {
        // The batch's definitions count for all of its blocks: the fewer blocks wait on a later definition.
        for (; referencesSeen < tree.references.size(); ++referencesSeen)
            defineReference(tree.references[referencesSeen]);
        for (const Block *b : blocks) {
            if (b->type == BlockType::FootnoteDefinition)
                defineFootnote(b->label);
        }
        for (const Block *b : blocks) {
            const bool footnote = b->type == BlockType::FootnoteDefinition;
            const Pending known{doc.m_tops.size(), footnote ? std::string::npos : doc.m_blocks.size(), b->startLine,
                                b->endLine, referenceOrder.size(), footnoteLabels.size()};
            doc.m_tops.emplace_back();
            // The records fill memory that is rarely still in the cache: ask for it a few records ahead.
            __builtin_prefetch(doc.m_tops.data() + doc.m_tops.size() + 4, 1);
            MarkdownDocument::Top &top = doc.m_tops.back();
            convert(top, b, offset + b->startOffset);
            if (footnote)
                footnoteTops.push_back(known.top);
            else
                doc.m_blocks.push_back(top.node);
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
        for (int line = p.startLine; line <= p.endLine && end < text.size(); ++line) {
            end += markdown::findLineEnd(text.data() + end, text.size() - end);
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
                ++end;
            if (end < text.size())
                ++end;
        }
        markdown::BlockParser again(m_set);
        markdown::BlockTree blocks;
        const size_t startOffset = top.startOffset;
        [[maybe_unused]] int made = 0;
        again.setTopLevelListener([&](std::span<const Block *const> blocks) {
            for (const Block *b : blocks) {
                if (made++ == 0)
                    convert(top, b, startOffset);
            }
        });
        again.parse(text.substr(startOffset, end - startOffset), p.startLine, blocks);
        // A top-level block's lines make that block alone.
        assert(made == 1);
    };
    blockParser.parse(text.substr(offset), firstLine, tree);
    doc.m_lastLine = tree.endLine > firstLine ? tree.endLine - 1 : int(lineStarts(text).size()) - 1;
    for (; referencesSeen < tree.references.size(); ++referencesSeen)
        defineReference(tree.references[referencesSeen]);
    doc.m_references.insert(doc.m_references.end(), std::make_move_iterator(tree.references.begin()),
                            std::make_move_iterator(tree.references.end()));

    if (previous) {
        // A reused block stays valid only while every label it looked up resolves as before.
        std::unordered_map<std::string, markdown::LinkReference> oldReferences;
        for (const auto &r : previous->m_references)
            oldReferences.try_emplace(r.label, r.reference);
        std::unordered_set<std::string> oldFootnotes;
        for (const auto &t : previous->m_tops) {
            const std::string_view label = MarkdownDocument::footnoteLabel(t);
            if (!label.empty())
                oldFootnotes.emplace(label);
        }
        for (size_t i = 0; i < reuse; ++i) {
            for (const auto &label : previous->lookedUp(previous->m_tops[i])) {
                bool same;
                if (!label.empty() && label[0] == '^') {
                    same = oldFootnotes.count(label.substr(1)) == footnoteLabels.count(label.substr(1));
                } else {
                    const auto a = oldReferences.find(label), b = references.find(label);
                    same = (a == oldReferences.end()) == (b == references.end())
                        && (a == oldReferences.end() || a->second == b->second);
                }
                if (!same)
                    return build(input, nullptr, 0);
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
        numbers.clear();
        for (size_t k = 0; k < pending[i].top; ++k)
            countFootnoteRefs(doc.m_tops[k]);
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
        break;
    }

    std::unordered_set<std::string> defined;
    std::vector<std::pair<int, MarkdownNode>> notes;
    for (const size_t index : footnoteTops) {
        const MarkdownDocument::Top &t = doc.m_tops[index];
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
    doc.m_arenas.push_back(std::move(arena));
    return doc;
}

} // namespace lumaroq
