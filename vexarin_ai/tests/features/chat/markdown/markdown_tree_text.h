#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <string>

namespace lumaroq::test {

// A compact one-line form of a tree for expectations: text as «text», elements as tag[attr=value,...]«own text»
// followed by their children in parentheses. "tight" and source lines are left out.
inline std::string treeText(const MarkdownNode &n)
{
    if (n.isText())
        return std::string("\xC2\xAB").append(n.text()).append("\xC2\xBB");
    std::string out(n.tag());
    std::string attrs;
    for (const auto &a : n.attributes()) {
        if (a.name != "tight")
            attrs.append(attrs.empty() ? "" : ",").append(a.name).append("=").append(a.value);
    }
    if (!attrs.empty())
        out += "[" + attrs + "]";
    if (!n.text().empty())
        out.append("\xC2\xAB").append(n.text()).append("\xC2\xBB");
    const auto children = n.children();
    if (!children.empty()) {
        out += "(";
        for (size_t i = 0; i < children.size(); ++i) {
            if (i)
                out += ' ';
            out += treeText(children[i]);
        }
        out += ")";
    }
    return out;
}

} // namespace lumaroq::test
