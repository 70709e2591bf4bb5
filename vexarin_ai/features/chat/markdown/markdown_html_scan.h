#pragma once

#include <cstddef>
#include <string_view>

namespace lumaroq::markdown {

// The end of an HTML open or closing tag starting at s[pos] == '<', or 0 when there is none there.
size_t scanHtmlTag(std::string_view s, size_t pos);
// The end of any inline raw HTML (tag, comment, processing instruction, declaration, CDATA) at s[pos], or 0.
size_t scanInlineHtml(std::string_view s, size_t pos);
// The kind (1 to 7) of HTML block that the line starts, or 0. Kind 7 cannot interrupt a paragraph.
int htmlBlockStart(std::string_view line, bool afterParagraph);
// Whether the line ends an HTML block of the given kind (1 to 5).
bool htmlBlockEnds(int kind, std::string_view line);

} // namespace lumaroq::markdown
