#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <QtGlobal>

#include <string>
#include <vector>

namespace lumaroq {

// Numbered citations of linked sources: "[1]" or "[1, 3]" whose brackets hold at least one linked number, not
// followed by "(" or ":" (a link or a link definition) nor by a "[" that does not open another citation (a
// reference link). Emits a "cite" element: its text is the bracket text as written, "ns" the distinct numbers in
// order of first appearance joined with ",".
class CitationSyntax final : public MarkdownInlineSyntax {
public:
    explicit CitationSyntax(const std::vector<qint64> &linkedNumbers);

    std::string_view startCharacters() const override { return "["; }
    size_t match(MarkdownInlineScanner &scanner, size_t pos, MarkdownNode &out) const override;

    // Reads "\s*\d+(\s*,\s*\d+)*\s*]" after an opening bracket at text[pos] == '['; the end of the match (after
    // "]") and the numbers as written, or 0.
    static size_t scanNumbers(std::string_view text, size_t pos, std::vector<std::string_view> *numbers);

private:
    std::vector<std::string> m_linked;
};

} // namespace lumaroq
