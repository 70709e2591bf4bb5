#include "vexarin_ai/features/chat/markdown/markdown_node.h"

namespace lumaroq {

const std::string *MarkdownNode::attribute(std::string_view name) const
{
    for (const auto &a : attributes) {
        if (a.first == name)
            return &a.second;
    }
    return nullptr;
}

void MarkdownNode::setAttribute(std::string name, std::string value)
{
    for (auto &a : attributes) {
        if (a.first == name) {
            a.second = std::move(value);
            return;
        }
    }
    attributes.emplace_back(std::move(name), std::move(value));
}

namespace {
void appendText(const MarkdownNode &n, std::string &out)
{
    out += n.text;
    for (const auto &c : n.children)
        appendText(c, out);
}
} // namespace

std::string MarkdownNode::textContent() const
{
    std::string out;
    appendText(*this, out);
    return out;
}

} // namespace lumaroq
