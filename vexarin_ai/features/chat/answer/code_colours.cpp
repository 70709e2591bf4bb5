#include "vexarin_ai/features/chat/answer/code_colours.h"

namespace lumaroq {

const CodeColours &lightCodeColours()
{
    static const CodeColours map{
        {QStringLiteral("_base"), 0xFF24292E},
        {QStringLiteral("comment"), 0xFF6A737D},
        {QStringLiteral("quote"), 0xFF6A737D},
        {QStringLiteral("keyword"), 0xFFD73A49},
        {QStringLiteral("selector-tag"), 0xFFD73A49},
        {QStringLiteral("type"), 0xFFD73A49},
        {QStringLiteral("literal"), 0xFF005CC5},
        {QStringLiteral("number"), 0xFF005CC5},
        {QStringLiteral("variable"), 0xFF005CC5},
        {QStringLiteral("template-variable"), 0xFF005CC5},
        {QStringLiteral("attr"), 0xFF005CC5},
        {QStringLiteral("attribute"), 0xFF005CC5},
        {QStringLiteral("string"), 0xFF032F62},
        {QStringLiteral("regexp"), 0xFF032F62},
        {QStringLiteral("doctag"), 0xFF032F62},
        {QStringLiteral("title"), 0xFF6F42C1},
        {QStringLiteral("section"), 0xFF6F42C1},
        {QStringLiteral("built_in"), 0xFFE36209},
        {QStringLiteral("builtin-name"), 0xFFE36209},
        {QStringLiteral("symbol"), 0xFFE36209},
        {QStringLiteral("bullet"), 0xFFE36209},
        {QStringLiteral("name"), 0xFF22863A},
        {QStringLiteral("tag"), 0xFF22863A},
        {QStringLiteral("selector-id"), 0xFF6F42C1},
        {QStringLiteral("selector-class"), 0xFF6F42C1},
        {QStringLiteral("meta"), 0xFF6A737D},
        {QStringLiteral("meta-keyword"), 0xFFD73A49},
        {QStringLiteral("meta-string"), 0xFF032F62},
        {QStringLiteral("params"), 0xFF24292E},
        {QStringLiteral("addition"), 0xFF22863A},
        {QStringLiteral("deletion"), 0xFFB31D28},
        {QStringLiteral("link"), 0xFF032F62},
    };
    return map;
}

const CodeColours &darkCodeColours()
{
    static const CodeColours map{
        {QStringLiteral("_base"), 0xFFABB2BF},
        {QStringLiteral("comment"), 0xFF5C6370},
        {QStringLiteral("quote"), 0xFF5C6370},
        {QStringLiteral("keyword"), 0xFFC678DD},
        {QStringLiteral("selector-tag"), 0xFFE06C75},
        {QStringLiteral("type"), 0xFFE6C07B},
        {QStringLiteral("literal"), 0xFF56B6C2},
        {QStringLiteral("number"), 0xFFD19A66},
        {QStringLiteral("variable"), 0xFFD19A66},
        {QStringLiteral("template-variable"), 0xFFD19A66},
        {QStringLiteral("attr"), 0xFFD19A66},
        {QStringLiteral("attribute"), 0xFF98C379},
        {QStringLiteral("string"), 0xFF98C379},
        {QStringLiteral("regexp"), 0xFF98C379},
        {QStringLiteral("doctag"), 0xFFC678DD},
        {QStringLiteral("title"), 0xFF61AEEE},
        {QStringLiteral("section"), 0xFFE06C75},
        {QStringLiteral("built_in"), 0xFFE6C07B},
        {QStringLiteral("builtin-name"), 0xFFE6C07B},
        {QStringLiteral("symbol"), 0xFF61AEEE},
        {QStringLiteral("bullet"), 0xFF61AEEE},
        {QStringLiteral("name"), 0xFFE06C75},
        {QStringLiteral("tag"), 0xFFE06C75},
        {QStringLiteral("selector-id"), 0xFF61AEEE},
        {QStringLiteral("selector-attr"), 0xFFD19A66},
        {QStringLiteral("selector-pseudo"), 0xFFD19A66},
        {QStringLiteral("meta"), 0xFF61AEEE},
        {QStringLiteral("meta-string"), 0xFF98C379},
        {QStringLiteral("addition"), 0xFF98C379},
        {QStringLiteral("deletion"), 0xFFE06C75},
        {QStringLiteral("link"), 0xFF61AEEE},
        {QStringLiteral("formula"), 0xFFC678DD},
        {QStringLiteral("subst"), 0xFFE06C75},
        {QStringLiteral("class"), 0xFFE6C07B},
    };
    return map;
}

const CodeColours &codeColoursFor(bool dark)
{
    return dark ? darkCodeColours() : lightCodeColours();
}

} // namespace lumaroq
