#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"

#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>

// The autolinks of the inline parser: in angle brackets, and the extended web and e-mail addresses.
namespace lumaroq::markdown {

namespace {

// The end of a valid domain starting at i, or i when there is none.
size_t scanDomain(std::string_view s, size_t i, bool needDot)
{
    size_t j = i;
    int dots = 0;
    bool underscoreLast = false, underscoreBeforeLast = false;
    size_t segmentStart = i;
    while (j < s.size()) {
        const char c = s[j];
        if (isAlnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            if (c == '_')
                underscoreLast = true;
            ++j;
        } else if (c == '.' && j + 1 < s.size() && j > segmentStart
                   && (isAlnum(s[j + 1]) || s[j + 1] == '-' || s[j + 1] == '_' || static_cast<unsigned char>(s[j + 1]) >= 0x80)) {
            ++dots;
            underscoreBeforeLast = underscoreLast;
            underscoreLast = false;
            ++j;
            segmentStart = j;
        } else {
            break;
        }
    }
    if (j == i || (needDot && dots == 0) || underscoreLast || underscoreBeforeLast)
        return i;
    return j;
}

// Trailing punctuation, unbalanced closing parentheses and entity-like endings are not part of an autolink.
size_t trimAutolink(std::string_view s, size_t start, size_t end)
{
    // The parentheses are counted once: only a dropped ")" changes the balance.
    const auto open = std::count(s.begin() + long(start), s.begin() + long(end), '(');
    auto close = std::count(s.begin() + long(start), s.begin() + long(end), ')');
    while (end > start) {
        const char c = s[end - 1];
        if (c == '?' || c == '!' || c == '.' || c == ',' || c == ':' || c == '*' || c == '_' || c == '~' || c == '\''
            || c == '"') {
            --end;
        } else if (c == ')') {
            if (close <= open)
                break;
            --close;
            --end;
        } else if (c == ';') {
            size_t k = end - 1;
            while (k > start && isAlnum(s[k - 1]))
                --k;
            if (k > start && s[k - 1] == '&' && k < end - 1)
                end = k - 1;
            else
                break;
        } else {
            break;
        }
    }
    return end;
}

} // namespace

bool InlineParser::handleAngleAutolink()
{
    const std::string_view s = m_subject;
    size_t i = m_pos + 1;
    // Scheme: 2 to 32 letters, digits, "+", ".", "-", starting with a letter, then ":".
    size_t j = i;
    if (j < s.size() && isAlpha(s[j])) {
        while (j < s.size() && (isAlnum(s[j]) || s[j] == '+' || s[j] == '.' || s[j] == '-'))
            ++j;
        if (j - i >= 2 && j - i <= 32 && j < s.size() && s[j] == ':') {
            size_t k = j + 1;
            while (k < s.size() && s[k] != '>' && s[k] != '<' && static_cast<unsigned char>(s[k]) > 0x20)
                ++k;
            if (k < s.size() && s[k] == '>') {
                const std::string_view url = s.substr(i, k - i);
                appendChild(0, newItem(linkNode(url, url)));
                m_pos = k + 1;
                return true;
            }
        }
    }
    // E-mail address.
    j = i;
    auto localChar = [](char c) { return isAlnum(c) || std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos; };
    while (j < s.size() && localChar(s[j]))
        ++j;
    if (j == i || j >= s.size() || s[j] != '@')
        return false;
    size_t k = j + 1;
    for (;;) {
        const size_t labelStart = k;
        while (k < s.size() && (isAlnum(s[k]) || s[k] == '-') && k - labelStart < 63)
            ++k;
        if (k == labelStart || s[labelStart] == '-' || s[k - 1] == '-')
            return false;
        if (k < s.size() && s[k] == '.') {
            ++k;
            continue;
        }
        break;
    }
    if (k >= s.size() || s[k] != '>')
        return false;
    const std::string_view address = s.substr(i, k - i);
    appendChild(0, newItem(linkNode(m_arena->concat("mailto:", address), address)));
    m_pos = k + 1;
    return true;
}

bool InlineParser::handleExtendedAutolink()
{
    if (!startsAutolinkAt(m_subject, m_pos))
        return false;
    const std::string_view s = m_subject;
    const bool www = s.substr(m_pos).starts_with("www.");
    const size_t domainStart = www ? m_pos : m_pos + (s.substr(m_pos).starts_with("https://") ? 8 : 7);
    const size_t domainEnd = scanDomain(s, domainStart, !www);
    if (domainEnd == domainStart)
        return false;
    size_t end = domainEnd;
    while (end < s.size() && !isAsciiSpace(s[end]) && s[end] != '<')
        ++end;
    end = trimAutolink(s, m_pos, end);
    if (end <= domainStart)
        return false;
    const std::string_view text = s.substr(m_pos, end - m_pos);
    appendChild(0, newItem(linkNode(www ? m_arena->concat("http://", text) : text, text)));
    m_pos = end;
    return true;
}

bool InlineParser::handleEmailAutolink()
{
    // The local part is what precedes the "@" in the text already parsed; an underscore in it was taken as
    // an emphasis delimiter run, so the scan crosses those runs.
    auto localChar = [](char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_' || c == '+'; };
    std::vector<int> whole;
    int partial = -1;
    size_t partialStart = 0;
    for (int it = m_items[0].last(); it >= 0; it = m_items[it].prev) {
        const Item &item = m_items[it];
        if (!item.node.isText() || (item.delimiterRun() && item.node.text().find_first_not_of('_') != std::string::npos))
            break;
        const std::string_view t = item.node.text();
        size_t k = t.size();
        while (k > 0 && localChar(t[k - 1]))
            --k;
        if (k == 0) {
            whole.push_back(it);
            continue;
        }
        if (k < t.size()) {
            partial = it;
            partialStart = k;
        }
        break;
    }
    std::string local;
    char before = '\n';
    if (partial >= 0) {
        local = std::string(m_items[partial].node.text().substr(partialStart));
        before = m_items[partial].node.text()[partialStart - 1];
    } else {
        const int first = whole.empty() ? m_items[0].last() : m_items[whole.back()].prev;
        if (first >= 0) {
            const Item &b = m_items[first];
            before = b.node.isText() && !b.node.text().empty() ? b.node.text().back() : 'x';
        }
    }
    for (auto it = whole.rbegin(); it != whole.rend(); ++it)
        local += m_items[*it].node.text();
    if (local.empty() || !isAutolinkBoundary(before))
        return false;
    const std::string_view s = m_subject;
    size_t end = m_pos + 1;
    int dots = 0;
    while (end < s.size() && (isAlnum(s[end]) || s[end] == '-' || s[end] == '_' || s[end] == '.')) {
        if (s[end] == '.') {
            if (end + 1 >= s.size() || !(isAlnum(s[end + 1]) || s[end + 1] == '-' || s[end + 1] == '_'))
                break;
            ++dots;
        }
        ++end;
    }
    if (dots == 0 || end == m_pos + 1 || s[end - 1] == '-' || s[end - 1] == '_')
        return false;
    if (partial >= 0)
        m_items[partial].node.setText(m_items[partial].node.text().substr(0, partialStart));
    for (int it : whole) {
        for (int d = m_lastDelimiter; d >= 0; d = m_delimiters[d].prev) {
            if (m_delimiters[d].item == it) {
                removeDelimiter(d);
                break;
            }
        }
        unlink(it);
    }
    const std::string_view address = m_arena->concat(local, s.substr(m_pos, end - m_pos));
    appendChild(0, newItem(linkNode(m_arena->concat("mailto:", address), address)));
    m_pos = end;
    return true;
}

} // namespace lumaroq::markdown
