#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace lumaroq {

namespace {

constexpr std::string_view kBuiltinNames[] = {
    "", "document", "p", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "pre", "code", "html", "blockquote", "ol",
    "ul", "li", "table", "thead", "tbody", "tr", "th", "td", "footnote", "footnotes", "em", "strong", "del", "a",
    "img", "br", "footnote-ref", "html-inline", "math", "cite"};
static_assert(std::size(kBuiltinNames) == size_t(MarkdownTag::FirstCustom));

constexpr size_t kMaxTags = 4096;

// Names of custom elements, numbered once per process. Slots are written before their number is handed out and
// never change, so reading a node's name needs no lock.
struct CustomTags {
    std::mutex lock;
    std::deque<std::string> names;
    std::unordered_map<std::string_view, uint16_t> numbers;
    std::array<std::atomic<const std::string *>, kMaxTags> byNumber{};
};

CustomTags &customTags()
{
    static CustomTags tags;
    return tags;
}

} // namespace

MarkdownTag MarkdownNode::tagOf(std::string_view name)
{
    for (size_t i = 0; i < std::size(kBuiltinNames); ++i) {
        if (kBuiltinNames[i] == name)
            return MarkdownTag(i);
    }
    CustomTags &tags = customTags();
    const std::lock_guard guard(tags.lock);
    if (const auto it = tags.numbers.find(name); it != tags.numbers.end())
        return MarkdownTag(it->second);
    const size_t number = size_t(MarkdownTag::FirstCustom) + tags.names.size();
    if (number >= kMaxTags)
        throw std::length_error("too many markdown element names");
    const std::string &stored = tags.names.emplace_back(name);
    tags.byNumber[number].store(&stored, std::memory_order_release);
    tags.numbers.emplace(stored, uint16_t(number));
    return MarkdownTag(number);
}

std::string_view MarkdownNode::nameOf(MarkdownTag tag)
{
    const auto number = size_t(tag);
    if (number < std::size(kBuiltinNames))
        return kBuiltinNames[number];
    const std::string *name = number < kMaxTags ? customTags().byNumber[number].load(std::memory_order_acquire) : nullptr;
    return name ? std::string_view(*name) : std::string_view();
}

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
    out += n.text();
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
    if (m_tag != other.m_tag || text() != other.text() || m_firstLine != other.m_firstLine
        || m_lastLine != other.m_lastLine)
        return false;
    const auto a = attributes(), b = other.attributes();
    const auto c = children(), d = other.children();
    return std::equal(a.begin(), a.end(), b.begin(), b.end()) && std::equal(c.begin(), c.end(), d.begin(), d.end());
}

} // namespace lumaroq
