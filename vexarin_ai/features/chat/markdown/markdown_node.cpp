#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <algorithm>

namespace lumaroq {

const std::string_view *MarkdownNode::attribute(std::string_view name) const
{
    for (const auto &a : attributes()) {
        if (a.name == name)
            return &a.value;
    }
    return nullptr;
}

namespace {
void appendText(const MarkdownNode &n, std::string &out)
{
    out += n.text;
    for (const auto &c : n.children())
        appendText(c, out);
}
} // namespace

std::string MarkdownNode::textContent() const
{
    std::string out;
    appendText(*this, out);
    return out;
}

bool MarkdownNode::operator==(const MarkdownNode &other) const
{
    if (tag != other.tag || text != other.text || firstLine != other.firstLine || lastLine != other.lastLine)
        return false;
    const auto a = attributes(), b = other.attributes();
    const auto c = children(), d = other.children();
    return std::equal(a.begin(), a.end(), b.begin(), b.end()) && std::equal(c.begin(), c.end(), d.begin(), d.end());
}

} // namespace lumaroq
