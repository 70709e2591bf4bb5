#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <algorithm>

namespace lumaroq {

namespace {
class BuiltinSyntax final : public MarkdownInlineSyntax {
public:
    explicit BuiltinSyntax(Builtin kind) : m_kind(kind) {}
    Builtin builtin() const override { return m_kind; }

private:
    Builtin m_kind;
};
} // namespace

std::shared_ptr<const MarkdownInlineSyntax> MarkdownInlineSyntax::builtinSyntax(Builtin kind)
{
    return std::make_shared<BuiltinSyntax>(kind);
}

size_t MarkdownInlineScanner::find(std::string_view needle, size_t from)
{
    for (auto &m : m_memos) {
        if (m.needle != needle)
            continue;
        // Nothing lies between the remembered start and the remembered hit.
        if (from >= m.from && (m.found == std::string_view::npos || from <= m.found))
            return m.found;
        m.from = from;
        m.found = m_text.find(needle, from);
        return m.found;
    }
    const size_t found = m_text.find(needle, from);
    m_memos.push_back(Memo{std::string(needle), from, found});
    return found;
}

MarkdownExtensionSet MarkdownExtensionSet::githubFlavoured()
{
    MarkdownExtensionSet set;
    set.blockSyntaxes = {MarkdownBlockSyntax::Table, MarkdownBlockSyntax::TaskListItem,
                         MarkdownBlockSyntax::FootnoteDefinition};
    set.inlineSyntaxes = {MarkdownInlineSyntax::builtinSyntax(MarkdownInlineSyntax::Builtin::InlineHtml),
                          MarkdownInlineSyntax::builtinSyntax(MarkdownInlineSyntax::Builtin::Strikethrough),
                          MarkdownInlineSyntax::builtinSyntax(MarkdownInlineSyntax::Builtin::Autolink)};
    return set;
}

bool MarkdownExtensionSet::has(MarkdownBlockSyntax syntax) const
{
    return std::find(blockSyntaxes.begin(), blockSyntaxes.end(), syntax) != blockSyntaxes.end();
}

bool MarkdownExtensionSet::has(MarkdownInlineSyntax::Builtin builtin) const
{
    return std::any_of(inlineSyntaxes.begin(), inlineSyntaxes.end(),
                       [builtin](const auto &s) { return s && s->builtin() == builtin; });
}

} // namespace lumaroq
