#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_arena.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumaroq {

// The inline text that the custom syntaxes see, with a search whose results are remembered, so that syntaxes
// looking for a closing delimiter from many openers stay linear in the text. The text lives in the arena of the
// parse, so nodes may hold slices of it; other text they hold is copied into the arena.
class MarkdownInlineScanner {
public:
    MarkdownInlineScanner(std::string_view text, MarkdownArena &arena) : m_text(text), m_arena(&arena) {}

    std::string_view text() const { return m_text; }
    MarkdownArena &arena() const { return *m_arena; }
    // Starts over on another text (keeps the memo's room).
    void reset(std::string_view text, MarkdownArena &arena)
    {
        m_text = text;
        m_arena = &arena;
        m_memos.clear();
    }
    // The first occurrence of needle at or after from, or npos.
    size_t find(std::string_view needle, size_t from);

private:
    struct Memo {
        std::string needle;
        size_t from;
        size_t found;
    };
    std::string_view m_text;
    MarkdownArena *m_arena;
    std::vector<Memo> m_memos;
};

// An inline syntax of the parser. A custom syntax implements match(); the parser tries the custom syntaxes of a
// set, in their order, at each position of inline text before its own rules (code spans, escapes, brackets ...).
// The parser's own optional inline extensions are listed in a set as syntaxes with a built-in kind.
class MarkdownInlineSyntax {
public:
    enum class Builtin { None, InlineHtml, Strikethrough, Autolink };

    virtual ~MarkdownInlineSyntax() = default;

    virtual Builtin builtin() const { return Builtin::None; }
    // The bytes at which the syntax can match; empty means every position. Only a speed-up: match() must give
    // the same answer without it.
    virtual std::string_view startCharacters() const { return {}; }
    // Tries the syntax at position pos of the scanner's text. On a match fills `out` and returns the number of
    // bytes consumed; returns 0 to decline, and the parser goes on with its other rules at the same position.
    // What `out` views must live as long as the scanner's arena (see MarkdownInlineScanner).
    virtual size_t match(MarkdownInlineScanner &scanner, size_t pos, MarkdownNode &out) const
    {
        (void)scanner; (void)pos; (void)out;
        return 0;
    }

    // The parser's own extension syntaxes (they are implemented inside the inline parser).
    static std::shared_ptr<const MarkdownInlineSyntax> builtinSyntax(Builtin kind);
};

// The block extensions of the parser; CommonMark's own blocks (fenced and indented code, lists, quotes, headings,
// HTML blocks ...) are always on.
enum class MarkdownBlockSyntax { Table, TaskListItem, FootnoteDefinition };

struct MarkdownExtensionSet {
    std::vector<MarkdownBlockSyntax> blockSyntaxes;
    std::vector<std::shared_ptr<const MarkdownInlineSyntax>> inlineSyntaxes;

    // Tables, task list items, footnote definitions; inline HTML, strikethrough and extended autolinks.
    static MarkdownExtensionSet githubFlavoured();

    bool has(MarkdownBlockSyntax syntax) const;
    bool has(MarkdownInlineSyntax::Builtin builtin) const;
};

} // namespace lumaroq
