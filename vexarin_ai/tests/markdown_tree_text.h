#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <string>

namespace lumaroq::test {

// A compact one-line form of a tree for expectations: text as «text», elements as tag[attr=value,...]«own text»
// followed by their children in parentheses. "tight" and source lines are left out.
inline std::string treeText(const MarkdownNode &n)
{
    if (n.isText())
        return "\xC2\xAB" + n.text + "\xC2\xBB";
    std::string out = n.tag;
    std::string attrs;
    for (const auto &a : n.attributes) {
        if (a.first != "tight")
            attrs += (attrs.empty() ? "" : ",") + a.first + "=" + a.second;
    }
    if (!attrs.empty())
        out += "[" + attrs + "]";
    if (!n.text.empty())
        out += "\xC2\xAB" + n.text + "\xC2\xBB";
    if (!n.children.empty()) {
        out += "(";
        for (size_t i = 0; i < n.children.size(); ++i) {
            if (i)
                out += ' ';
            out += treeText(n.children[i]);
        }
        out += ")";
    }
    return out;
}

} // namespace lumaroq::test
