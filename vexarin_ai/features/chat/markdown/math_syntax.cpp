#include "vexarin_ai/features/chat/markdown/math_syntax.h"

#include "vexarin_ai/features/chat/markdown/markdown_text.h"

namespace lumaroq {

namespace {

std::string_view trimPatternSpace(std::string_view s)
{
    size_t len = 0;
    while (!s.empty()) {
        const char32_t cp = markdown::decodeAt(s, 0, &len);
        if (!markdown::isPatternSpace(cp))
            break;
        s.remove_prefix(len);
    }
    while (!s.empty()) {
        const char32_t cp = markdown::decodeBefore(s, s.size());
        if (!markdown::isPatternSpace(cp))
            break;
        size_t back = 1;
        while (back < s.size() && (static_cast<unsigned char>(s[s.size() - back]) & 0xC0) == 0x80)
            ++back;
        s.remove_suffix(back);
    }
    return s;
}

// Delimited by open and close with at least one character between them (the lazy "[\s\S]+?").
size_t delimited(MarkdownInlineScanner &scanner, size_t pos, size_t openLength, std::string_view close,
                 std::string_view *content)
{
    const size_t start = pos + openLength;
    if (start >= scanner.text().size())
        return 0;
    const size_t end = scanner.find(close, start + 1);
    if (end == std::string_view::npos)
        return 0;
    *content = scanner.text().substr(start, end - start);
    return end + close.size() - pos;
}

} // namespace

size_t MathSyntax::match(MarkdownInlineScanner &scanner, size_t pos, MarkdownNode &out) const
{
    const std::string_view text = scanner.text();
    if (pos + 1 >= text.size())
        return 0;
    std::string_view content;
    size_t length = 0;
    bool display = false;
    if (text[pos] == '$') {
        if (text[pos + 1] == '$') {
            length = delimited(scanner, pos, 2, "$$", &content);
            display = true;
        }
        if (length == 0) {
            size_t cpLength = 0;
            const char32_t first = markdown::decodeAt(text, pos + 1, &cpLength);
            if (first == '$' || markdown::isPatternSpace(first) || first == '`')
                return 0;
            size_t i = pos + 1;
            while (i < text.size() && text[i] != '$' && text[i] != '\n' && text[i] != '`')
                ++i;
            if (i >= text.size() || text[i] != '$')
                return 0;
            if (markdown::isPatternSpace(markdown::decodeBefore(text, i)))
                return 0;
            if (i + 1 < text.size() && markdown::isDigit(text[i + 1]))
                return 0;
            content = text.substr(pos + 1, i - pos - 1);
            length = i + 1 - pos;
            display = false;
        }
    } else if (text[pos] == '\\' && text[pos + 1] == '[') {
        length = delimited(scanner, pos, 2, "\\]", &content);
        display = true;
    } else if (text[pos] == '\\' && text[pos + 1] == '(') {
        length = delimited(scanner, pos, 2, "\\)", &content);
    }
    if (length == 0)
        return 0;
    const std::string_view tex = trimPatternSpace(content);
    if (tex.empty())
        return 0;
    out = MarkdownNode::element(MarkdownTag::Math);
    out.setText(text.substr(pos, length));
    MarkdownAttribute *attributes = scanner.arena().allocate<MarkdownAttribute>(2);
    attributes[0] = MarkdownAttribute{"tex", tex};
    attributes[1] = MarkdownAttribute{"display", display ? "1" : "0"};
    out.setAttributes(attributes, 2);
    return length;
}

} // namespace lumaroq
