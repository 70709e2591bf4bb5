#include "vexarin_ai/features/chat/markdown/markdown_html_scan.h"

#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <array>
#include <string>

namespace lumaroq::markdown {

namespace {

bool isTagChar(char c) { return isAlnum(c) || c == '-'; }

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
    return out;
}

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

size_t skipWhite(std::string_view s, size_t i)
{
    while (i < s.size() && isAsciiSpace(s[i]))
        ++i;
    return i;
}

constexpr std::array<std::string_view, 62> kBlockTags = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col",
    "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure",
    "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr", "html",
    "iframe", "legend", "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol", "optgroup",
    "option", "p", "param", "search", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead",
    "title", "tr", "track", "ul"};

} // namespace

size_t scanHtmlTag(std::string_view s, size_t pos)
{
    size_t i = pos + 1;
    const bool closing = i < s.size() && s[i] == '/';
    if (closing)
        ++i;
    if (i >= s.size() || !isAlpha(s[i]))
        return 0;
    while (i < s.size() && isTagChar(s[i]))
        ++i;
    if (closing) {
        i = skipWhite(s, i);
        return i < s.size() && s[i] == '>' ? i + 1 : 0;
    }
    for (;;) {
        const size_t beforeSpace = i;
        i = skipWhite(s, i);
        if (i >= s.size())
            return 0;
        if (s[i] == '>')
            return i + 1;
        if (s[i] == '/')
            return i + 1 < s.size() && s[i + 1] == '>' ? i + 2 : 0;
        if (i == beforeSpace)
            return 0;
        if (!(isAlpha(s[i]) || s[i] == '_' || s[i] == ':'))
            return 0;
        while (i < s.size() && (isAlnum(s[i]) || s[i] == '_' || s[i] == '.' || s[i] == ':' || s[i] == '-'))
            ++i;
        const size_t afterName = i;
        i = skipWhite(s, i);
        if (i < s.size() && s[i] == '=') {
            i = skipWhite(s, i + 1);
            if (i >= s.size())
                return 0;
            if (s[i] == '"' || s[i] == '\'') {
                const size_t end = s.find(s[i], i + 1);
                if (end == std::string_view::npos)
                    return 0;
                i = end + 1;
            } else {
                const size_t start = i;
                while (i < s.size() && !isAsciiSpace(s[i]) && std::string_view("\"'=<>`").find(s[i]) == std::string_view::npos
                       && static_cast<unsigned char>(s[i]) > 0x20)
                    ++i;
                if (i == start)
                    return 0;
            }
        } else {
            i = afterName;
        }
    }
}

size_t scanInlineHtml(std::string_view s, size_t pos)
{
    const std::string_view rest = s.substr(pos);
    auto until = [&](size_t from, std::string_view end) -> size_t {
        const size_t e = s.find(end, from);
        return e == std::string_view::npos ? 0 : e + end.size();
    };
    if (rest.starts_with("<!-->"))
        return pos + 5;
    if (rest.starts_with("<!--->"))
        return pos + 6;
    if (rest.starts_with("<!--"))
        return until(pos + 4, "-->");
    if (rest.starts_with("<?"))
        return until(pos + 2, "?>");
    if (rest.starts_with("<![CDATA["))
        return until(pos + 9, "]]>");
    if (rest.size() > 2 && rest[1] == '!' && isAlpha(rest[2]))
        return until(pos + 2, ">");
    return scanHtmlTag(s, pos);
}

int htmlBlockStart(std::string_view line, bool afterParagraph)
{
    if (line.size() < 2 || line[0] != '<')
        return 0;
    for (std::string_view tag : {"script", "pre", "style", "textarea"}) {
        if (startsWithIgnoringCase(line.substr(1), tag)) {
            const size_t after = 1 + tag.size();
            if (after >= line.size() || isAsciiSpace(line[after]) || line[after] == '>')
                return 1;
        }
    }
    if (line.starts_with("<!--"))
        return 2;
    if (line.starts_with("<?"))
        return 3;
    if (line.size() > 2 && line[1] == '!' && isAlpha(line[2]))
        return 4;
    if (line.starts_with("<![CDATA["))
        return 5;
    size_t i = 1 + (line[1] == '/' ? 1 : 0);
    const size_t nameStart = i;
    while (i < line.size() && isTagChar(line[i]))
        ++i;
    const std::string name = lower(line.substr(nameStart, i - nameStart));
    for (std::string_view tag : kBlockTags) {
        if (name == tag) {
            if (i >= line.size() || isAsciiSpace(line[i]) || line[i] == '>' || line.substr(i).starts_with("/>"))
                return 6;
            break;
        }
    }
    if (afterParagraph)
        return 0;
    const size_t end = scanHtmlTag(line, 0);
    if (end == 0 || name == "script" || name == "style" || name == "pre" || name == "textarea")
        return 0;
    for (size_t k = end; k < line.size(); ++k) {
        if (!isAsciiSpace(line[k]))
            return 0;
    }
    return 7;
}

bool htmlBlockEnds(int kind, std::string_view line)
{
    switch (kind) {
    case 1: {
        const std::string l = lower(line);
        return l.find("</script>") != std::string::npos || l.find("</pre>") != std::string::npos
            || l.find("</style>") != std::string::npos || l.find("</textarea>") != std::string::npos;
    }
    case 2: return line.find("-->") != std::string_view::npos;
    case 3: return line.find("?>") != std::string_view::npos;
    case 4: return line.find('>') != std::string_view::npos;
    case 5: return line.find("]]>") != std::string_view::npos;
    default: return false;
    }
}

} // namespace lumaroq::markdown
