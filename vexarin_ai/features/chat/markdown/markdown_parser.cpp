#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"
#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>
#include <cstring>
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
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (i + 1 < text.size())
                starts.push_back(i + 1);
        } else {
            const void *next = std::memchr(text.data() + i, '\n', text.size() - i);
            const void *cr = std::memchr(text.data() + i, '\r', text.size() - i);
            size_t n = next ? size_t(static_cast<const char *>(next) - text.data()) : text.size();
            if (cr)
                n = std::min(n, size_t(static_cast<const char *>(cr) - text.data()));
            i = n - 1;
        }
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

class Converter {
public:
    Converter(const MarkdownExtensionSet &set, markdown::InlineContext context)
        : m_set(set), m_context(context), m_parser(m_context), m_tasks(set.has(MarkdownBlockSyntax::TaskListItem))
    {
    }

    MarkdownNode convert(const Block *b, bool tight)
    {
        MarkdownNode n;
        n.firstLine = b->startLine;
        n.lastLine = b->endLine;
        switch (b->type) {
        case BlockType::Paragraph:
            n.tag = "p";
            inlines(trimmed(b->content), n.children);
            break;
        case BlockType::Heading:
            n.tag = "h" + std::to_string(b->level);
            inlines(trimmed(b->content), n.children);
            break;
        case BlockType::ThematicBreak:
            n.tag = "hr";
            break;
        case BlockType::CodeBlock: {
            n.tag = "pre";
            MarkdownNode code = MarkdownNode::element("code");
            const std::string_view info = b->info;
            const size_t word = info.find_first_of(" \t\n");
            if (!info.empty())
                code.setAttribute("class", "language-" + std::string(info.substr(0, word)));
            code.text = b->content;
            n.children.push_back(std::move(code));
            break;
        }
        case BlockType::HtmlBlock:
            n.tag = "html";
            n.text = b->content;
            break;
        case BlockType::BlockQuote:
            n.tag = "blockquote";
            children(b, n, false);
            break;
        case BlockType::List:
            n.tag = b->ordered ? "ol" : "ul";
            if (b->ordered && b->start != 1)
                n.setAttribute("start", std::to_string(b->start));
            if (b->tight)
                n.setAttribute("tight", "true");
            for (const Block *item : b->children)
                n.children.push_back(convert(item, b->tight));
            break;
        case BlockType::Item:
            n.tag = "li";
            children(b, n, tight);
            break;
        case BlockType::Table:
            table(b, n);
            break;
        case BlockType::FootnoteDefinition:
            n.tag = "footnote";
            n.setAttribute("label", b->label);
            children(b, n, false);
            break;
        case BlockType::Document:
            n.tag = "document";
            children(b, n, false);
            break;
        }
        return n;
    }

    void setLookedUp(std::vector<std::string> *lookedUp) { m_context.lookedUp = lookedUp; }

private:
    // One parser for every block: its buffers keep their capacity from block to block.
    void inlines(std::string_view text, std::vector<MarkdownNode> &out) { m_parser.parse(text, out); }

    void children(const Block *b, MarkdownNode &n, bool tight)
    {
        for (size_t i = 0; i < b->children.size(); ++i) {
            const Block *child = b->children[i];
            if (i == 0 && m_tasks && b->type == BlockType::Item && child->type == BlockType::Paragraph) {
                const std::string_view c = child->content;
                if (c.size() >= 4 && c[0] == '[' && (c[1] == ' ' || c[1] == 'x' || c[1] == 'X') && c[2] == ']'
                    && (c[3] == ' ' || c[3] == '\t')) {
                    n.setAttribute("checked", c[1] == ' ' ? "false" : "true");
                    MarkdownNode p = MarkdownNode::element("p");
                    p.firstLine = child->startLine;
                    p.lastLine = child->endLine;
                    inlines(trimmed(c.substr(4)), p.children);
                    n.children.push_back(std::move(p));
                    continue;
                }
            }
            n.children.push_back(convert(child, tight));
        }
        (void)tight;
    }

    void table(const Block *b, MarkdownNode &n)
    {
        n.tag = "table";
        const size_t columns = b->alignments.size();
        auto row = [&](const std::string &raw, const char *cellTag, int line) {
            MarkdownNode tr = MarkdownNode::element("tr");
            tr.firstLine = tr.lastLine = line;
            std::vector<std::string> cells = markdown::splitTableRow(raw);
            for (size_t i = 0; i < columns; ++i) {
                MarkdownNode cell = MarkdownNode::element(cellTag);
                const char a = b->alignments[i];
                if (a != '-')
                    cell.setAttribute("align", a == 'l' ? "left" : a == 'c' ? "center" : "right");
                if (i < cells.size())
                    inlines(cells[i], cell.children);
                tr.children.push_back(std::move(cell));
            }
            return tr;
        };
        MarkdownNode head = MarkdownNode::element("thead");
        head.children.push_back(row(b->rows[0], "th", b->startLine));
        n.children.push_back(std::move(head));
        if (b->rows.size() > 1) {
            MarkdownNode body = MarkdownNode::element("tbody");
            for (size_t r = 1; r < b->rows.size(); ++r)
                body.children.push_back(row(b->rows[r], "td", b->startLine + int(r) + 1));
            n.children.push_back(std::move(body));
        }
    }

    const MarkdownExtensionSet &m_set;
    markdown::InlineContext m_context;
    markdown::InlineParser m_parser;
    bool m_tasks;
};

void collectFootnoteRefs(const MarkdownNode &n, std::vector<std::string> &out)
{
    if (n.tag == "footnote-ref") {
        if (const auto *label = n.attribute("label"))
            out.push_back(*label);
    }
    for (const auto &c : n.children)
        collectFootnoteRefs(c, out);
}

} // namespace

MarkdownNode MarkdownDocument::tree() const
{
    MarkdownNode root = MarkdownNode::element("document");
    for (const auto &b : m_blocks)
        root.children.push_back(*b);
    if (!m_footnotes.empty()) {
        MarkdownNode section = MarkdownNode::element("footnotes");
        section.children = m_footnotes;
        root.children.push_back(std::move(section));
    }
    return root;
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
    const int lastLine = int(lineStarts(old).size()) - 1;
    const bool endsInLine = !old.empty() && old.back() != '\n' && old.back() != '\r';
    if (endsInLine && previous.m_tops[reuse].startLine >= lastLine)
        --reuse;
    return reuse == 0 ? build(text, nullptr, 0) : build(text, &previous, reuse);
}

MarkdownDocument MarkdownParser::build(std::string_view input, const MarkdownDocument *previous, size_t reuse) const
{
    std::string cleaned;
    if (!input.empty() && std::memchr(input.data(), '\0', input.size())) {
        // NUL is not allowed in the text; it reads as the replacement character.
        cleaned.reserve(input.size());
        for (char c : input) {
            if (c == '\0')
                cleaned += "\xEF\xBF\xBD";
            else
                cleaned += c;
        }
        input = cleaned;
    }
    MarkdownDocument doc;
    doc.m_text = std::string(input);
    const std::string_view text = doc.m_text;

    int firstLine = 0;
    size_t offset = 0;
    if (previous) {
        firstLine = previous->m_tops[reuse].startLine;
        offset = lineStarts(text)[size_t(firstLine)];
    }
    markdown::BlockTree tree;
    markdown::BlockParser(m_set).parse(text.substr(offset), firstLine, tree);

    if (previous) {
        for (const auto &r : previous->m_references) {
            if (r.line < firstLine)
                doc.m_references.push_back(r);
        }
    }
    doc.m_references.insert(doc.m_references.end(), tree.references.begin(), tree.references.end());
    std::unordered_map<std::string, markdown::LinkReference> references;
    for (const auto &r : doc.m_references)
        references.try_emplace(r.label, r.reference);

    std::unordered_set<std::string> footnoteLabels;
    if (previous) {
        for (size_t i = 0; i < reuse; ++i) {
            if (!previous->m_tops[i].footnoteLabel.empty())
                footnoteLabels.insert(previous->m_tops[i].footnoteLabel);
        }
    }
    for (const Block *b : tree.document->children) {
        if (b->type == BlockType::FootnoteDefinition)
            footnoteLabels.insert(b->label);
    }

    if (previous) {
        // A reused block stays valid only while every label it looked up resolves as before.
        std::unordered_map<std::string, markdown::LinkReference> oldReferences;
        for (const auto &r : previous->m_references)
            oldReferences.try_emplace(r.label, r.reference);
        std::unordered_set<std::string> oldFootnotes;
        for (const auto &t : previous->m_tops) {
            if (!t.footnoteLabel.empty())
                oldFootnotes.insert(t.footnoteLabel);
        }
        for (size_t i = 0; i < reuse; ++i) {
            for (const auto &label : previous->m_tops[i].lookedUp) {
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

    std::unordered_map<std::string, markdown::FootnoteUse> numbers;
    if (previous) {
        for (size_t i = 0; i < reuse; ++i) {
            doc.m_tops.push_back(previous->m_tops[i]);
            for (const auto &label : previous->m_tops[i].footnoteRefs) {
                auto [it, added] = numbers.try_emplace(label, markdown::FootnoteUse{int(numbers.size() + 1), 0});
                ++it->second.uses;
            }
        }
        doc.m_reused = reuse;
    }
    markdown::InlineContext context;
    context.set = &m_set;
    context.references = &references;
    context.footnotes = &footnoteLabels;
    context.footnoteNumbers = &numbers;
    Converter converter(m_set, context);
    for (const Block *b : tree.document->children) {
        MarkdownDocument::Top top;
        top.startLine = b->startLine;
        converter.setLookedUp(&top.lookedUp);
        auto node = std::make_shared<MarkdownNode>(converter.convert(b, false));
        collectFootnoteRefs(*node, top.footnoteRefs);
        if (b->type == BlockType::FootnoteDefinition) {
            top.footnoteLabel = b->label;
            top.footnote = std::move(node);
        } else {
            top.node = std::move(node);
        }
        doc.m_tops.push_back(std::move(top));
    }

    std::unordered_set<std::string> defined;
    for (const auto &t : doc.m_tops) {
        if (t.node) {
            doc.m_blocks.push_back(t.node);
        } else if (t.footnote && defined.insert(t.footnoteLabel).second) {
            const auto it = numbers.find(t.footnoteLabel);
            if (it == numbers.end())
                continue;
            MarkdownNode note = *t.footnote;
            note.setAttribute("number", std::to_string(it->second.number));
            note.setAttribute("references", std::to_string(it->second.uses));
            doc.m_footnotes.push_back(std::move(note));
        }
    }
    std::stable_sort(doc.m_footnotes.begin(), doc.m_footnotes.end(), [](const MarkdownNode &a, const MarkdownNode &b) {
        return std::stoi(*a.attribute("number")) < std::stoi(*b.attribute("number"));
    });
    return doc;
}

} // namespace lumaroq
