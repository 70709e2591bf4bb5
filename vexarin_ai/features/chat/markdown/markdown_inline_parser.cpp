#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_html_scan.h"
#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>

namespace lumaroq::markdown {

namespace {

constexpr size_t kMaxLabel = 999;
constexpr int kMaxNesting = 64;

// Reads "[label]" at s[pos]; the length including both brackets, or 0.
size_t scanLinkLabel(std::string_view s, size_t pos)
{
    if (pos >= s.size() || s[pos] != '[')
        return 0;
    size_t i = pos + 1;
    while (i < s.size() && i - pos - 1 <= kMaxLabel) {
        const char c = s[i];
        if (c == ']')
            return i + 1 - pos;
        if (c == '[')
            return 0;
        if (c == '\\' && i + 1 < s.size() && isAsciiPunct(static_cast<unsigned char>(s[i + 1]))) {
            i += 2;
            continue;
        }
        ++i;
    }
    return 0;
}

// Skips spaces and at most one line end.
size_t skipSpnl(std::string_view s, size_t i)
{
    while (i < s.size() && isSpaceOrTab(s[i]))
        ++i;
    if (i < s.size() && s[i] == '\n') {
        ++i;
        while (i < s.size() && isSpaceOrTab(s[i]))
            ++i;
    }
    return i;
}

bool scanDestination(std::string_view s, size_t &i, std::string &dest)
{
    if (i < s.size() && s[i] == '<') {
        size_t j = i + 1;
        while (j < s.size()) {
            const char c = s[j];
            if (c == '\\' && j + 1 < s.size() && isAsciiPunct(static_cast<unsigned char>(s[j + 1]))) {
                j += 2;
                continue;
            }
            if (c == '>') {
                dest = unescape(s.substr(i + 1, j - i - 1));
                i = j + 1;
                return true;
            }
            if (c == '<' || c == '\n')
                return false;
            ++j;
        }
        return false;
    }
    size_t j = i;
    int depth = 0;
    while (j < s.size()) {
        const auto c = static_cast<unsigned char>(s[j]);
        if (c == '\\' && j + 1 < s.size() && isAsciiPunct(static_cast<unsigned char>(s[j + 1]))) {
            j += 2;
            continue;
        }
        if (c == '(') {
            if (++depth > 32)
                return false;
        } else if (c == ')') {
            if (depth == 0)
                break;
            --depth;
        } else if (c <= 0x20 || c == 0x7F) {
            break;
        }
        ++j;
    }
    if (depth != 0 || (j == i && (j >= s.size() || s[j] != ')')))
        return false;
    dest = unescape(s.substr(i, j - i));
    i = j;
    return true;
}

bool scanTitle(std::string_view s, size_t &i, std::string &title)
{
    if (i >= s.size())
        return false;
    const char open = s[i];
    const char close = open == '(' ? ')' : open;
    if (open != '"' && open != '\'' && open != '(')
        return false;
    size_t j = i + 1;
    while (j < s.size()) {
        const char c = s[j];
        if (c == '\\' && j + 1 < s.size() && isAsciiPunct(static_cast<unsigned char>(s[j + 1]))) {
            j += 2;
            continue;
        }
        if (c == close) {
            title = unescape(s.substr(i + 1, j - i - 1));
            i = j + 1;
            return true;
        }
        if (open == '(' && c == '(')
            return false;
        ++j;
    }
    return false;
}

} // namespace

InlineParser::InlineParser(const InlineContext &context) : m_context(context)
{
    for (unsigned char c : std::string_view("\n\\`*_[]!<&"))
        m_special[c] = true;
    if (m_context.set) {
        m_strikethrough = m_context.set->has(MarkdownInlineSyntax::Builtin::Strikethrough);
        m_autolinks = m_context.set->has(MarkdownInlineSyntax::Builtin::Autolink);
        m_inlineHtml = m_context.set->has(MarkdownInlineSyntax::Builtin::InlineHtml);
        m_footnotes = m_context.set->has(MarkdownBlockSyntax::FootnoteDefinition) && m_context.footnotes
            && m_context.footnoteNumbers;
        for (const auto &syntax : m_context.set->inlineSyntaxes) {
            if (!syntax || syntax->builtin() != MarkdownInlineSyntax::Builtin::None)
                continue;
            const auto starts = syntax->startCharacters();
            if (starts.empty())
                std::fill(std::begin(m_special), std::end(m_special), true);
            for (unsigned char c : starts)
                m_special[c] = true;
        }
    }
    if (m_strikethrough)
        m_special[static_cast<unsigned char>('~')] = true;
    if (m_autolinks)
        m_special[static_cast<unsigned char>('@')] = true;
}

int InlineParser::newItem(MarkdownNode node)
{
    m_items.push_back(Item{std::move(node)});
    return int(m_items.size() - 1);
}

void InlineParser::appendChild(int parent, int child)
{
    Item &c = m_items[child];
    c.parent = parent;
    c.next = -1;
    c.prev = m_items[parent].last;
    if (c.prev >= 0)
        m_items[c.prev].next = child;
    else
        m_items[parent].first = child;
    m_items[parent].last = child;
}

void InlineParser::insertAfter(int at, int item)
{
    Item &i = m_items[item];
    const int parent = m_items[at].parent;
    i.parent = parent;
    i.prev = at;
    i.next = m_items[at].next;
    if (i.next >= 0)
        m_items[i.next].prev = item;
    else
        m_items[parent].last = item;
    m_items[at].next = item;
}

void InlineParser::unlink(int item)
{
    Item &i = m_items[item];
    if (i.prev >= 0)
        m_items[i.prev].next = i.next;
    else if (i.parent >= 0)
        m_items[i.parent].first = i.next;
    if (i.next >= 0)
        m_items[i.next].prev = i.prev;
    else if (i.parent >= 0)
        m_items[i.parent].last = i.prev;
    i.parent = i.prev = i.next = -1;
}

void InlineParser::appendText(std::string_view text)
{
    const int last = m_items[0].last;
    if (last >= 0 && m_items[last].node.isText() && !m_items[last].delimiterRun) {
        m_items[last].node.text += text;
        return;
    }
    appendChild(0, newItem(MarkdownNode::textNode(std::string(text))));
}

void InlineParser::parse(std::string_view subject, std::vector<MarkdownNode> &out)
{
    m_subject = subject;
    m_pos = 0;
    m_items.clear();
    m_delimiters.clear();
    m_brackets.clear();
    m_lastDelimiter = -1;
    m_backtickRuns.clear();
    m_backticksScanned = false;
    MarkdownInlineScanner scanner(subject);
    m_scanner = &scanner;
    newItem(MarkdownNode());
    while (m_pos < m_subject.size())
        parseOne();
    processEmphasis(-1);
    build(out);
    m_scanner = nullptr;
}

void InlineParser::build(std::vector<MarkdownNode> &out)
{
    // Iterative, as nesting can be as deep as the text is long; past kMaxNesting elements give way to their
    // content, so that the tree stays shallow enough for recursive walks.
    struct Frame {
        int next;
        MarkdownNode node;
        int depth;
        size_t target; // the frame whose node receives the children: itself, or an ancestor when unwrapped
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{m_items[0].first, MarkdownNode(), 0, 0});
    auto put = [&](size_t target, MarkdownNode &&node) {
        auto &children = stack[target].node.children;
        if (node.isText()) {
            if (node.text.empty())
                return;
            if (!children.empty() && children.back().isText()) {
                children.back().text += node.text;
                return;
            }
        }
        children.push_back(std::move(node));
    };
    while (true) {
        Frame &f = stack.back();
        if (f.next < 0) {
            if (stack.size() == 1)
                break;
            Frame done = std::move(stack.back());
            stack.pop_back();
            if (done.target == stack.size())
                put(stack.back().target, std::move(done.node));
            continue;
        }
        const int c = f.next;
        f.next = m_items[c].next;
        Item &it = m_items[c];
        const size_t target = f.target;
        if (it.node.isText() || it.first < 0) {
            put(target, std::move(it.node));
        } else if (f.depth >= kMaxNesting) {
            stack.push_back(Frame{it.first, MarkdownNode(), f.depth, target});
        } else {
            const int depth = f.depth + 1;
            stack.push_back(Frame{it.first, std::move(it.node), depth, stack.size()});
        }
    }
    for (auto &node : stack[0].node.children)
        out.push_back(std::move(node));
}

bool InlineParser::tryCustomSyntaxes()
{
    if (!m_context.set)
        return false;
    const char c = m_subject[m_pos];
    for (const auto &syntax : m_context.set->inlineSyntaxes) {
        if (!syntax || syntax->builtin() != MarkdownInlineSyntax::Builtin::None)
            continue;
        const auto starts = syntax->startCharacters();
        if (!starts.empty() && starts.find(c) == std::string_view::npos)
            continue;
        MarkdownNode node;
        const size_t n = syntax->match(*m_scanner, m_pos, node);
        if (n == 0)
            continue;
        appendChild(0, newItem(std::move(node)));
        m_pos += std::min(n, m_subject.size() - m_pos);
        return true;
    }
    return false;
}

bool InlineParser::parseOne()
{
    const char c = m_subject[m_pos];
    if (m_special[static_cast<unsigned char>(c)] && tryCustomSyntaxes())
        return true;
    switch (c) {
    case '\n': handleNewline(); return true;
    case '\\': handleBackslash(); return true;
    case '`': handleBackticks(); return true;
    case '*': case '_':
        if (handleDelimiters(c))
            return true;
        break;
    case '~':
        if (m_strikethrough && handleDelimiters(c))
            return true;
        break;
    case '[': handleOpenBracket(false); return true;
    case '!':
        if (m_pos + 1 < m_subject.size() && m_subject[m_pos + 1] == '[') {
            handleOpenBracket(true);
            return true;
        }
        break;
    case ']': handleCloseBracket(); return true;
    case '<':
        if (handleAngleAutolink())
            return true;
        if (m_inlineHtml) {
            const size_t end = scanInlineHtml(m_subject, m_pos);
            if (end) {
                MarkdownNode html = MarkdownNode::element("html-inline");
                html.text = std::string(m_subject.substr(m_pos, end - m_pos));
                appendChild(0, newItem(std::move(html)));
                m_pos = end;
                return true;
            }
        }
        break;
    case '&': handleEntity(); return true;
    case '@':
        if (m_autolinks && handleEmailAutolink())
            return true;
        break;
    case 'w': case 'h':
        if (m_autolinks && handleExtendedAutolink())
            return true;
        break;
    default:
        break;
    }
    // Plain text up to the next byte that may start something.
    size_t end = m_pos + 1;
    while (end < m_subject.size()) {
        const auto b = static_cast<unsigned char>(m_subject[end]);
        if (m_special[b])
            break;
        if (m_autolinks && (b == 'w' || b == 'h') && isAutolinkBoundary(m_subject[end - 1])) {
            const std::string_view rest = m_subject.substr(end);
            if (rest.starts_with("www.") || rest.starts_with("http://") || rest.starts_with("https://"))
                break;
        }
        ++end;
    }
    appendText(m_subject.substr(m_pos, end - m_pos));
    m_pos = end;
    return true;
}

void InlineParser::handleNewline()
{
    ++m_pos;
    const int last = m_items[0].last;
    bool hard = false;
    if (last >= 0 && m_items[last].node.isText() && !m_items[last].delimiterRun) {
        std::string &t = m_items[last].node.text;
        size_t spaces = 0;
        while (spaces < t.size() && t[t.size() - 1 - spaces] == ' ')
            ++spaces;
        hard = spaces >= 2;
        t.resize(t.size() - spaces);
    }
    if (hard)
        appendChild(0, newItem(MarkdownNode::element("br")));
    else
        appendText("\n");
    while (m_pos < m_subject.size() && isSpaceOrTab(m_subject[m_pos]))
        ++m_pos;
}

void InlineParser::handleBackslash()
{
    ++m_pos;
    if (m_pos < m_subject.size() && m_subject[m_pos] == '\n') {
        ++m_pos;
        appendChild(0, newItem(MarkdownNode::element("br")));
        while (m_pos < m_subject.size() && isSpaceOrTab(m_subject[m_pos]))
            ++m_pos;
    } else if (m_pos < m_subject.size() && isAsciiPunct(static_cast<unsigned char>(m_subject[m_pos]))) {
        appendText(m_subject.substr(m_pos, 1));
        ++m_pos;
    } else {
        appendText("\\");
    }
}

void InlineParser::handleBackticks()
{
    const size_t start = m_pos;
    size_t n = 0;
    while (m_pos < m_subject.size() && m_subject[m_pos] == '`') {
        ++m_pos;
        ++n;
    }
    if (!m_backticksScanned) {
        // One pass over the text finds every backtick run, so unmatched openers cost no rescans.
        m_backticksScanned = true;
        for (size_t i = 0; i < m_subject.size();) {
            if (m_subject[i] != '`') {
                const size_t next = m_subject.find('`', i);
                if (next == std::string_view::npos)
                    break;
                i = next;
                continue;
            }
            size_t j = i;
            while (j < m_subject.size() && m_subject[j] == '`')
                ++j;
            m_backtickRuns[j - i].push_back(i);
            i = j;
        }
    }
    const auto runs = m_backtickRuns.find(n);
    if (runs != m_backtickRuns.end()) {
        const auto it = std::upper_bound(runs->second.begin(), runs->second.end(), start);
        if (it != runs->second.end()) {
            std::string code(m_subject.substr(m_pos, *it - m_pos));
            for (char &ch : code) {
                if (ch == '\n')
                    ch = ' ';
            }
            if (code.size() >= 2 && code.front() == ' ' && code.back() == ' '
                && code.find_first_not_of(' ') != std::string::npos)
                code = code.substr(1, code.size() - 2);
            MarkdownNode node = MarkdownNode::element("code");
            node.text = std::move(code);
            appendChild(0, newItem(std::move(node)));
            m_pos = *it + n;
            return;
        }
    }
    appendText(m_subject.substr(start, n));
}

bool InlineParser::handleDelimiters(char c)
{
    const size_t start = m_pos;
    size_t n = 0;
    while (m_pos < m_subject.size() && m_subject[m_pos] == c) {
        ++m_pos;
        ++n;
    }
    if (c == '~' && n > 2) {
        appendText(m_subject.substr(start, n));
        return true;
    }
    size_t len = 0;
    const char32_t before = decodeBefore(m_subject, start);
    const char32_t after = m_pos < m_subject.size() ? decodeAt(m_subject, m_pos, &len) : char32_t('\n');
    const bool afterSpace = isUnicodeWhitespace(after), beforeSpace = isUnicodeWhitespace(before);
    const bool afterPunct = isUnicodePunctuation(after), beforePunct = isUnicodePunctuation(before);
    const bool left = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
    const bool right = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
    bool canOpen = left, canClose = right;
    if (c == '_') {
        canOpen = left && (!right || beforePunct);
        canClose = right && (!left || afterPunct);
    }
    Item item{MarkdownNode::textNode(std::string(m_subject.substr(start, n)))};
    item.delimiterRun = true;
    m_items.push_back(std::move(item));
    const int index = int(m_items.size() - 1);
    appendChild(0, index);
    if (canOpen || canClose) {
        m_delimiters.push_back(Delimiter{index, c, int(n), int(n), canOpen, canClose, m_lastDelimiter, -1});
        const int d = int(m_delimiters.size() - 1);
        if (m_lastDelimiter >= 0)
            m_delimiters[m_lastDelimiter].next = d;
        m_lastDelimiter = d;
    }
    return true;
}

void InlineParser::removeDelimiter(int d)
{
    Delimiter &del = m_delimiters[d];
    if (del.prev >= 0)
        m_delimiters[del.prev].next = del.next;
    if (del.next >= 0)
        m_delimiters[del.next].prev = del.prev;
    else
        m_lastDelimiter = del.prev;
}

void InlineParser::processEmphasis(int stackBottom)
{
    // Lowest opener worth searching for, per delimiter kind: keeps long runs of markers linear.
    int bottoms[3][2][3][3];
    for (auto &a : bottoms)
        for (auto &b : a)
            for (auto &c : b)
                for (int &d : c)
                    d = stackBottom;
    auto kind = [](char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; };

    int closer = m_lastDelimiter;
    while (closer >= 0 && m_delimiters[closer].prev != stackBottom)
        closer = m_delimiters[closer].prev;
    while (closer >= 0) {
        Delimiter &cl = m_delimiters[closer];
        if (!cl.canClose) {
            closer = cl.next;
            continue;
        }
        int &bottom = bottoms[kind(cl.c)][cl.canOpen ? 1 : 0][cl.original % 3][cl.c == '~' ? std::min(cl.count, 2) : 0];
        int opener = cl.prev;
        bool found = false;
        while (opener >= 0 && opener != stackBottom && opener != bottom) {
            const Delimiter &op = m_delimiters[opener];
            if (op.c == cl.c && op.canOpen) {
                if (cl.c == '~') {
                    if (op.count == cl.count) {
                        found = true;
                        break;
                    }
                } else {
                    const bool odd = (cl.canOpen || op.canClose) && cl.original % 3 != 0
                        && (op.original + cl.original) % 3 == 0;
                    if (!odd) {
                        found = true;
                        break;
                    }
                }
            }
            opener = op.prev;
        }
        const int oldCloser = closer;
        if (found) {
            Delimiter &op = m_delimiters[opener];
            const int use = cl.c == '~' ? cl.count : (cl.count >= 2 && op.count >= 2 ? 2 : 1);
            const int openerItem = op.item, closerItem = cl.item;
            op.count -= use;
            cl.count -= use;
            m_items[openerItem].node.text.resize(size_t(op.count));
            m_items[closerItem].node.text.erase(0, size_t(use));
            const char *tag = cl.c == '~' ? "del" : use == 2 ? "strong" : "em";
            const int emph = newItem(MarkdownNode::element(tag));
            int tmp = m_items[openerItem].next;
            while (tmp >= 0 && tmp != closerItem) {
                const int next = m_items[tmp].next;
                unlink(tmp);
                appendChild(emph, tmp);
                tmp = next;
            }
            insertAfter(openerItem, emph);
            // Delimiters between the pair can no longer match.
            m_delimiters[opener].next = closer;
            m_delimiters[closer].prev = opener;
            if (m_delimiters[opener].count == 0) {
                unlink(openerItem);
                removeDelimiter(opener);
            }
            if (m_delimiters[closer].count == 0) {
                unlink(closerItem);
                const int next = m_delimiters[closer].next;
                removeDelimiter(closer);
                closer = next;
            }
        } else {
            closer = cl.next;
            bottom = m_delimiters[oldCloser].prev;
            if (!m_delimiters[oldCloser].canOpen)
                removeDelimiter(oldCloser);
        }
    }
    while (m_lastDelimiter >= 0 && m_lastDelimiter != stackBottom)
        removeDelimiter(m_lastDelimiter);
}

void InlineParser::handleOpenBracket(bool image)
{
    const size_t start = m_pos;
    m_pos += image ? 2 : 1;
    Item item{MarkdownNode::textNode(std::string(m_subject.substr(start, m_pos - start)))};
    item.delimiterRun = true;
    m_items.push_back(std::move(item));
    const int index = int(m_items.size() - 1);
    appendChild(0, index);
    if (!m_brackets.empty())
        m_brackets.back().bracketAfter = true;
    m_brackets.push_back(Bracket{index, m_lastDelimiter, m_pos, image, true, false});
}

void InlineParser::handleCloseBracket()
{
    const size_t closePos = m_pos;
    ++m_pos;
    if (m_brackets.empty()) {
        appendText("]");
        return;
    }
    const Bracket opener = m_brackets.back();
    if (!opener.active) {
        m_brackets.pop_back();
        appendText("]");
        return;
    }
    bool matched = false;
    std::string dest, title;
    bool footnote = false;
    int footnoteNumber = 0, footnoteOccurrence = 0;
    std::string footnoteLabel;
    if (m_pos < m_subject.size() && m_subject[m_pos] == '(') {
        size_t i = skipSpnl(m_subject, m_pos + 1);
        if (scanDestination(m_subject, i, dest)) {
            const size_t beforeTitle = i;
            i = skipSpnl(m_subject, i);
            if (i != beforeTitle && !scanTitle(m_subject, i, title))
                i = skipSpnl(m_subject, beforeTitle);
            i = skipSpnl(m_subject, i);
            if (i < m_subject.size() && m_subject[i] == ')') {
                m_pos = i + 1;
                matched = true;
            }
        }
        if (!matched)
            title.clear();
    }
    if (!matched) {
        const std::string_view inner = m_subject.substr(opener.index, closePos - opener.index);
        if (m_footnotes && !opener.image && inner.size() > 1 && inner[0] == '^' && !opener.bracketAfter
            && inner.size() <= kMaxLabel) {
            const std::string key = normalizeLabel(inner.substr(1));
            if (m_context.lookedUp)
                m_context.lookedUp->push_back("^" + key);
            if (m_context.footnotes->count(key)) {
                footnote = true;
                footnoteLabel = key;
                auto &numbers = *m_context.footnoteNumbers;
                const auto [it, added] = numbers.try_emplace(key, FootnoteUse{int(numbers.size() + 1), 0});
                footnoteNumber = it->second.number;
                footnoteOccurrence = ++it->second.uses;
            }
        }
        if (!footnote) {
            std::string_view label;
            const size_t n = scanLinkLabel(m_subject, m_pos);
            if (n > 2)
                label = m_subject.substr(m_pos + 1, n - 2);
            else if (!opener.bracketAfter && inner.size() <= kMaxLabel)
                label = inner;
            {
                const bool hasRefs = m_context.references && !m_context.references->empty();
                if (!label.empty() && (hasRefs || m_context.lookedUp)) {
                    const std::string key = normalizeLabel(label);
                    if (m_context.lookedUp)
                        m_context.lookedUp->push_back(key);
                    if (hasRefs) {
                        const auto it = m_context.references->find(key);
                        if (it != m_context.references->end()) {
                            dest = it->second.destination;
                            title = it->second.title;
                            matched = true;
                            m_pos += n;
                        }
                    }
                }
            }
        }
    }
    if (!matched && !footnote) {
        m_brackets.pop_back();
        m_pos = closePos + 1;
        appendText("]");
        return;
    }
    MarkdownNode node;
    if (footnote) {
        node = MarkdownNode::element("footnote-ref");
        node.setAttribute("label", footnoteLabel);
        node.setAttribute("number", std::to_string(footnoteNumber));
        node.setAttribute("occurrence", std::to_string(footnoteOccurrence));
    } else {
        node = MarkdownNode::element(opener.image ? "img" : "a");
        node.setAttribute(opener.image ? "src" : "href", std::move(dest));
        if (!title.empty())
            node.setAttribute("title", std::move(title));
    }
    const int link = newItem(std::move(node));
    int tmp = m_items[opener.item].next;
    while (tmp >= 0) {
        const int next = m_items[tmp].next;
        unlink(tmp);
        if (!footnote)
            appendChild(link, tmp);
        tmp = next;
    }
    appendChild(0, link);
    processEmphasis(opener.prevDelimiter);
    m_brackets.pop_back();
    unlink(opener.item);
    if (!opener.image && !footnote) {
        // No links inside links: earlier openers can no longer make one.
        for (auto &b : m_brackets) {
            if (!b.image)
                b.active = false;
        }
    }
}

void InlineParser::handleEntity()
{
    std::string text;
    const size_t n = readEntity(m_subject, m_pos, text);
    if (n == 0) {
        appendText("&");
        ++m_pos;
        return;
    }
    appendText(text);
    m_pos += n;
}

size_t InlineParser::parseReference(std::string_view s, std::string *label, LinkReference *reference)
{
    const size_t n = scanLinkLabel(s, 0);
    if (n < 3 || n >= s.size() || s[n] != ':')
        return 0;
    const std::string key = normalizeLabel(s.substr(1, n - 2));
    if (key.empty() || key[0] == '^')
        return 0;
    size_t i = skipSpnl(s, n + 1);
    std::string dest, title;
    const size_t destStart = i;
    if (!scanDestination(s, i, dest) || (i == destStart))
        return 0;
    const size_t beforeTitle = i;
    i = skipSpnl(s, i);
    bool hasTitle = i != beforeTitle && scanTitle(s, i, title);
    if (!hasTitle)
        i = beforeTitle;
    auto atLineEnd = [&](size_t &k) {
        while (k < s.size() && isSpaceOrTab(s[k]))
            ++k;
        if (k >= s.size())
            return true;
        if (s[k] == '\n') {
            ++k;
            return true;
        }
        return false;
    };
    if (!atLineEnd(i)) {
        if (!hasTitle)
            return 0;
        title.clear();
        i = beforeTitle;
        if (!atLineEnd(i))
            return 0;
    }
    *label = key;
    reference->destination = std::move(dest);
    reference->title = std::move(title);
    return i;
}

} // namespace lumaroq::markdown
