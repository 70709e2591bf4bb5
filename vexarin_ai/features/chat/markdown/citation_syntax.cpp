#include "vexarin_ai/features/chat/markdown/citation_syntax.h"

#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>

namespace lumaroq {

namespace {

bool isWordChar(char c) { return markdown::isAlnum(c) || c == '_'; }

size_t skipSpace(std::string_view s, size_t i)
{
    while (i < s.size()) {
        size_t len = 0;
        if (!markdown::isPatternSpace(markdown::decodeAt(s, i, &len)))
            break;
        i += len;
    }
    return i;
}

} // namespace

CitationSyntax::CitationSyntax(const std::vector<qint64> &linkedNumbers)
{
    for (qint64 n : linkedNumbers)
        m_linked.push_back(std::to_string(n));
}

size_t CitationSyntax::scanNumbers(std::string_view s, size_t pos, std::vector<std::string_view> *numbers)
{
    size_t i = skipSpace(s, pos + 1);
    for (;;) {
        const size_t start = i;
        while (i < s.size() && markdown::isDigit(s[i]))
            ++i;
        if (i == start)
            return 0;
        if (numbers)
            numbers->push_back(s.substr(start, i - start));
        i = skipSpace(s, i);
        if (i < s.size() && s[i] == ',') {
            i = skipSpace(s, i + 1);
            continue;
        }
        if (i < s.size() && s[i] == ']')
            return i + 1;
        return 0;
    }
}

size_t CitationSyntax::match(MarkdownInlineScanner &scanner, size_t pos, MarkdownNode &out) const
{
    const std::string_view s = scanner.text();
    if (pos >= s.size() || s[pos] != '[' || m_linked.empty())
        return 0;
    // The content up to the first character other than a digit, comma or white space must hold a linked number
    // as a whole word.
    bool linked = false;
    for (size_t i = pos + 1; i < s.size() && !linked;) {
        const char c = s[i];
        if (markdown::isDigit(c)) {
            const size_t start = i;
            while (i < s.size() && markdown::isDigit(s[i]))
                ++i;
            const bool boundary = i >= s.size() || !isWordChar(s[i]);
            const std::string_view number = s.substr(start, i - start);
            linked = boundary && std::find(m_linked.begin(), m_linked.end(), number) != m_linked.end();
            continue;
        }
        size_t len = 0;
        if (c != ',' && !markdown::isPatternSpace(markdown::decodeAt(s, i, &len)))
            break;
        i += c == ',' ? 1 : len;
    }
    if (!linked)
        return 0;
    std::vector<std::string_view> numbers;
    const size_t end = scanNumbers(s, pos, &numbers);
    if (end == 0)
        return 0;
    if (end < s.size() && (s[end] == '(' || s[end] == ':'))
        return 0;
    if (end < s.size() && s[end] == '[' && scanNumbers(s, end, nullptr) == 0)
        return 0;
    std::vector<std::string> kept;
    for (auto n : numbers) {
        std::string value(n);
        // The number as an integer: leading zeros go.
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        if (std::find(kept.begin(), kept.end(), value) == kept.end())
            kept.push_back(value);
    }
    std::string ns;
    for (const auto &k : kept)
        ns += (ns.empty() ? "" : ",") + k;
    out = MarkdownNode::element(MarkdownTag::Cite);
    out.setText(s.substr(pos, end - pos));
    scanner.arena().setAttribute(out, "ns", scanner.arena().copy(ns));
    return end - pos;
}

} // namespace lumaroq
