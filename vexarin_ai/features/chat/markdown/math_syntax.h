#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

namespace lumaroq {

// TeX formulas in answers: "$$...$$" and "\[...\]" as display formulas, "\(...\)" and "$...$" inline. Emits a
// "math" element: its text is the whole source, "tex" the formula trimmed, "display" "1" or "0". Content of white
// space only is not math and is left to the other syntaxes.
//
// The single-dollar form: no white space or dollar sign after the opening dollar, no white space before the
// closing one, no digit after it, and no line break, dollar sign or backtick inside, so prices stay text.
class MathSyntax final : public MarkdownInlineSyntax {
public:
    // Every form starts with one of these bytes, so trying the syntax elsewhere can never match.
    std::string_view startCharacters() const override { return "$\\"; }
    size_t match(MarkdownInlineScanner &scanner, size_t pos, MarkdownNode &out) const override;
};

} // namespace lumaroq
