#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_html_scan.h"
#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>
#include <cstring>

namespace lumaroq::markdown {

namespace {

constexpr size_t kMaxLabel = 999;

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

// Destinations and titles are read raw; unescape them where they are kept.
bool scanDestination(std::string_view s, size_t &i, std::string_view &dest)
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
                dest = s.substr(i + 1, j - i - 1);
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
    dest = s.substr(i, j - i);
    i = j;
    return true;
}

bool scanTitle(std::string_view s, size_t &i, std::string_view &title)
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
            title = s.substr(i + 1, j - i - 1);
            i = j + 1;
            return true;
        }
        if (open == '(' && c == '(')
            return false;
        ++j;
    }
    return false;
}

// The text with escapes and references resolved: the same slice when it has neither.
std::string_view unescaped(std::string_view s, MarkdownArena &arena)
{
    for (const char c : s) {
        if (c == '\\' || c == '&')
            return arena.copy(unescape(s));
    }
    return s;
}

// The code points around a delimiter run: nearly always ASCII, which needs no decoding.
char32_t codePointBefore(std::string_view s, size_t pos)
{
    if (pos == 0)
        return '\n';
    const auto c = static_cast<unsigned char>(s[pos - 1]);
    return c < 0x80 ? char32_t(c) : decodeBefore(s, pos);
}

char32_t codePointAt(std::string_view s, size_t pos)
{
    if (pos >= s.size())
        return '\n';
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80)
        return c;
    size_t len = 0;
    return decodeAt(s, pos, &len);
}

bool isWhitespaceAt(char32_t cp)
{
    return cp < 0x80 ? (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f') : isUnicodeWhitespace(cp);
}

bool isPunctuationAt(char32_t cp)
{
    return cp < 0x80 ? isAsciiPunct(static_cast<unsigned char>(cp)) : isUnicodePunctuation(cp);
}

// The most a working list kept for the next parse may hold.
constexpr size_t kSpareListBytes = 4 * 1024 * 1024;

template <typename T>
void keepSpare(std::vector<T> &list, std::vector<T> &spare)
{
    if (list.capacity() > spare.capacity() && list.capacity() * sizeof(T) <= kSpareListBytes) {
        list.clear();
        spare.swap(list);
    }
}

} // namespace

InlineParser::Lists &InlineParser::spareLists()
{
    thread_local Lists lists;
    return lists;
}

InlineParser::~InlineParser()
{
    Lists &spare = spareLists();
    keepSpare(m_items, spare.items);
    keepSpare(m_delimiters, spare.delimiters);
    keepSpare(m_brackets, spare.brackets);
    keepSpare(m_backtickRuns, spare.backtickRuns);
    keepSpare(m_frames, spare.frames);
    keepSpare(m_scratch, spare.scratch);
}

InlineParser::InlineParser(const InlineContext &context, MarkdownArena &arena)
    : m_context(context), m_arena(&arena), m_scanner({}, arena)
{
    // A parser made while another is alive on this thread finds the spares taken, and starts empty.
    Lists &spare = spareLists();
    m_items.swap(spare.items);
    m_delimiters.swap(spare.delimiters);
    m_brackets.swap(spare.brackets);
    m_backtickRuns.swap(spare.backtickRuns);
    m_frames.swap(spare.frames);
    m_scratch.swap(spare.scratch);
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
            m_customs.push_back(Custom{syntax.get(), starts});
            if (starts.empty()) {
                std::fill(std::begin(m_special), std::end(m_special), true);
                std::fill(std::begin(m_customStart), std::end(m_customStart), true);
            }
            for (unsigned char c : starts)
                m_special[c] = m_customStart[c] = true;
        }
    }
    if (m_strikethrough)
        m_special[static_cast<unsigned char>('~')] = true;
    if (m_autolinks)
        m_special[static_cast<unsigned char>('@')] = true;
    std::copy(std::begin(m_special), std::end(m_special), std::begin(m_textStop));
    if (m_autolinks)
        m_textStop[static_cast<unsigned char>('w')] = m_textStop[static_cast<unsigned char>('h')] = true;
}

size_t InlineParser::plainRun(std::string_view s) const
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (!m_textStop[b])
            continue;
        if (m_special[b] || startsAutolinkAt(s, i))
            return i;
    }
    return s.size();
}

void InlineParser::parse(std::string_view subject, MarkdownNode &parent)
{
    // Text without any markup (short list items, table cells, headings) is one text node; else the plain text
    // it starts with is the first piece.
    const size_t run = plainRun(subject);
    if (run == subject.size()) {
        if (subject.empty()) {
            parent.setChildren(nullptr, 0);
        } else {
            MarkdownNode *text = m_arena->allocate<MarkdownNode>(1);
            *text = MarkdownNode::textNode(subject);
            parent.setChildren(text, 1);
        }
        return;
    }
    m_subject = subject;
    m_pos = 0;
    m_items.clear();
    m_delimiters.clear();
    m_brackets.clear();
    m_lastDelimiter = -1;
    m_backtickRuns.clear();
    m_backticksScanned = false;
    m_scanner.reset(subject, *m_arena);
    newItem();
    if (run > 0) {
        appendText(subject.substr(0, run));
        m_pos = run;
    }
    while (m_pos < m_subject.size())
        parseOne();
    processEmphasis(-1);
    build(parent);
}

bool InlineParser::tryCustomSyntaxes()
{
    const char c = m_subject[m_pos];
    for (const Custom &custom : m_customs) {
        if (!custom.starts.empty() && custom.starts.find(c) == std::string_view::npos)
            continue;
        MarkdownNode node;
        const size_t n = custom.syntax->match(m_scanner, m_pos, node);
        if (n == 0)
            continue;
        appendChild(0, newItem(std::move(node)));
        m_pos += std::min(n, m_subject.size() - m_pos);
        return true;
    }
    return false;
}

inline bool InlineParser::parseOne()
{
    const char c = m_subject[m_pos];
    if (m_customStart[static_cast<unsigned char>(c)] && tryCustomSyntaxes())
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
                MarkdownNode html = MarkdownNode::element(MarkdownTag::HtmlInline);
                html.setText(m_subject.substr(m_pos, end - m_pos));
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
    const size_t size = m_subject.size();
    while (end < size) {
        while (end < size && !m_textStop[static_cast<unsigned char>(m_subject[end])])
            ++end;
        if (end >= size)
            break;
        const auto b = static_cast<unsigned char>(m_subject[end]);
        if (m_special[b] || startsAutolinkAt(m_subject, end))
            break;
        ++end;
    }
    appendText(m_subject.substr(m_pos, end - m_pos));
    m_pos = end;
    return true;
}

inline void InlineParser::handleNewline()
{
    ++m_pos;
    const int last = m_items[0].last();
    bool hard = false;
    if (last >= 0 && m_items[last].node.isText() && !m_items[last].delimiterRun()) {
        MarkdownNode &node = m_items[last].node;
        const std::string_view t = node.text();
        size_t spaces = 0;
        while (spaces < t.size() && t[t.size() - 1 - spaces] == ' ')
            ++spaces;
        hard = spaces >= 2;
        if (spaces)
            node.setText(t.substr(0, t.size() - spaces));
    }
    if (hard)
        appendChild(0, newElementItem(MarkdownTag::LineBreak));
    else
        appendText(m_subject.substr(m_pos - 1, 1));
    while (m_pos < m_subject.size() && isSpaceOrTab(m_subject[m_pos]))
        ++m_pos;
}

inline void InlineParser::handleBackslash()
{
    ++m_pos;
    if (m_pos < m_subject.size() && m_subject[m_pos] == '\n') {
        ++m_pos;
        appendChild(0, newElementItem(MarkdownTag::LineBreak));
        while (m_pos < m_subject.size() && isSpaceOrTab(m_subject[m_pos]))
            ++m_pos;
    } else if (m_pos < m_subject.size() && isAsciiPunct(static_cast<unsigned char>(m_subject[m_pos]))) {
        appendText(m_subject.substr(m_pos, 1));
        ++m_pos;
    } else {
        appendText(m_subject.substr(m_pos - 1, 1));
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
            m_backtickRuns.emplace_back(j - i, i);
            i = j;
        }
        std::sort(m_backtickRuns.begin(), m_backtickRuns.end());
    }
    const auto it = std::lower_bound(m_backtickRuns.begin(), m_backtickRuns.end(), std::make_pair(n, start + 1));
    if (it != m_backtickRuns.end() && it->first == n) {
        const size_t close = it->second;
        std::string_view code = m_subject.substr(m_pos, close - m_pos);
        if (code.find('\n') != std::string_view::npos) {
            char *buffer = m_arena->allocateText(code.size());
            for (size_t i = 0; i < code.size(); ++i)
                buffer[i] = code[i] == '\n' ? ' ' : code[i];
            code = std::string_view(buffer, code.size());
        }
        if (code.size() >= 2 && code.front() == ' ' && code.back() == ' '
            && code.find_first_not_of(' ') != std::string_view::npos)
            code = code.substr(1, code.size() - 2);
        MarkdownNode node = MarkdownNode::element(MarkdownTag::Code);
        node.setText(code);
        appendChild(0, newItem(node));
        m_pos = close + n;
        return;
    }
    appendText(m_subject.substr(start, n));
}

inline bool InlineParser::handleDelimiters(char c)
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
    const char32_t before = codePointBefore(m_subject, start);
    const char32_t after = codePointAt(m_subject, m_pos);
    const bool afterSpace = isWhitespaceAt(after), beforeSpace = isWhitespaceAt(before);
    const bool afterPunct = isPunctuationAt(after), beforePunct = isPunctuationAt(before);
    const bool left = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
    const bool right = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
    bool canOpen = left, canClose = right;
    if (c == '_') {
        canOpen = left && (!right || beforePunct);
        canClose = right && (!left || afterPunct);
    }
    const int index = newDelimiterRunItem(m_subject.substr(start, n));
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
    // Most texts and link labels have no delimiters above the bottom: nothing to pair.
    if (m_lastDelimiter == stackBottom || m_lastDelimiter < 0)
        return;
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
            MarkdownNode &openerNode = m_items[openerItem].node;
            openerNode.setText(openerNode.text().substr(0, size_t(op.count)));
            MarkdownNode &closerNode = m_items[closerItem].node;
            closerNode.setText(closerNode.text().substr(size_t(use)));
            const MarkdownTag tag = cl.c == '~' ? MarkdownTag::Strikethrough
                : use == 2                      ? MarkdownTag::Strong
                                                : MarkdownTag::Emphasis;
            const int emph = newElementItem(tag);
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

inline void InlineParser::handleOpenBracket(bool image)
{
    const size_t start = m_pos;
    m_pos += image ? 2 : 1;
    const int index = newDelimiterRunItem(m_subject.substr(start, m_pos - start));
    appendChild(0, index);
    if (!m_brackets.empty())
        m_brackets.back().bracketAfter = true;
    m_brackets.push_back(Bracket{index, m_lastDelimiter, m_pos, image, true, false});
}

void InlineParser::handleCloseBracket()
{
    const size_t closePos = m_pos;
    ++m_pos;
    const std::string_view closing = m_subject.substr(closePos, 1);
    if (m_brackets.empty()) {
        appendText(closing);
        return;
    }
    const Bracket opener = m_brackets.back();
    if (!opener.active) {
        m_brackets.pop_back();
        appendText(closing);
        return;
    }
    bool matched = false;
    std::string_view dest, title;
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
                dest = unescaped(dest, *m_arena);
                title = unescaped(title, *m_arena);
            }
        }
        if (!matched)
            title = {};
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
                            dest = m_arena->copy(it->second.destination);
                            title = m_arena->copy(it->second.title);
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
        appendText(closing);
        return;
    }
    MarkdownNode node;
    if (footnote) {
        ++m_footnoteRefsMade;
        node = MarkdownNode::element(MarkdownTag::FootnoteRef);
        MarkdownAttribute *attributes = m_arena->allocate<MarkdownAttribute>(3);
        attributes[0] = MarkdownAttribute{"label", m_arena->copy(footnoteLabel)};
        attributes[1] = MarkdownAttribute{"number", m_arena->copy(std::to_string(footnoteNumber))};
        attributes[2] = MarkdownAttribute{"occurrence", m_arena->copy(std::to_string(footnoteOccurrence))};
        node.setAttributes(attributes, 3);
    } else {
        node = MarkdownNode::element(opener.image ? MarkdownTag::Image : MarkdownTag::Link);
        MarkdownAttribute *attributes = m_arena->allocate<MarkdownAttribute>(2);
        attributes[0] = MarkdownAttribute{opener.image ? "src" : "href", dest};
        attributes[1] = MarkdownAttribute{"title", title};
        node.setAttributes(attributes, title.empty() ? 1 : 2);
    }
    const int link = newItem(node);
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
        appendText(m_subject.substr(m_pos, 1));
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
    std::string_view dest, title;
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
        title = {};
        i = beforeTitle;
        if (!atLineEnd(i))
            return 0;
    }
    *label = key;
    reference->destination = unescape(dest);
    reference->title = unescape(title);
    return i;
}

} // namespace lumaroq::markdown
