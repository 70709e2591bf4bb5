// The inline parser's list of items and the tree made from it at the end.
#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace lumaroq::markdown {

namespace {

constexpr int kMaxNesting = 64;

} // namespace

void InlineParser::insertAfter(int at, int item)
{
    Item &i = m_items[item];
    const int parent = m_items[at].parent;
    i.parent = parent;
    i.prev = at;
    i.next = m_items[at].next;
    if (i.next >= 0)
        m_items[i.next].prev = item;
    else
        m_items[parent].last() = item;
    m_items[at].next = item;
}

void InlineParser::appendTo(std::string_view &text, size_t &capacity, std::string_view more)
{
    if (more.empty())
        return;
    if (capacity == 0) {
        if (text.empty() && inSubject(more)) {
            text = more;
            return;
        }
        // A run that goes on in the subject stays a slice of it.
        if (inSubject(text) && inSubject(more) && text.data() + text.size() == more.data()) {
            text = std::string_view(text.data(), text.size() + more.size());
            return;
        }
    } else if (text.size() + more.size() <= capacity) {
        char *buffer = const_cast<char *>(text.data());
        std::memcpy(buffer + text.size(), more.data(), more.size());
        text = std::string_view(buffer, text.size() + more.size());
        return;
    }
    const size_t size = text.size() + more.size();
    const size_t grown = std::max<size_t>(32, size * 2);
    char *buffer = m_arena->allocateText(grown);
    if (!text.empty())
        std::memcpy(buffer, text.data(), text.size());
    std::memcpy(buffer + text.size(), more.data(), more.size());
    text = std::string_view(buffer, size);
    capacity = grown;
}

MarkdownNode InlineParser::linkNode(std::string_view href, std::string_view text)
{
    MarkdownNode a = MarkdownNode::element(MarkdownTag::Link);
    m_arena->setAttribute(a, "href", href);
    MarkdownNode *child = m_arena->allocate<MarkdownNode>(1);
    *child = MarkdownNode::textNode(text);
    a.setChildren(child, 1);
    return a;
}

void InlineParser::build(MarkdownNode &parent)
{
    // Iterative, as nesting can be as deep as the text is long; past kMaxNesting elements give way to their
    // content, so that the tree stays shallow enough for recursive walks. Children gather in m_scratch and
    // move into the arena as one array when their element ends.
    std::vector<Frame> &stack = m_frames;
    stack.clear();
    m_scratch.clear();
    m_lastScratchCapacity = 0;
    stack.push_back(Frame{m_items[0].first(), 0, 0, 0, MarkdownNode()});
    auto put = [&](const Frame &target, const MarkdownNode &node, size_t capacity) {
        if (node.isText()) {
            if (node.text().empty())
                return;
            if (m_scratch.size() > target.start && m_scratch.back().isText()) {
                MarkdownNode &last = m_scratch.back();
                std::string_view t = last.text();
                appendTo(t, m_lastScratchCapacity, node.text());
                last.setText(t);
                return;
            }
        }
        m_scratch.push_back(node);
        m_lastScratchCapacity = capacity;
    };
    // Moves the children gathered from start on into the arena.
    auto takeChildren = [&](size_t start) {
        const size_t count = m_scratch.size() - start;
        const MarkdownNode *children = count ? m_arena->copyNodes(m_scratch.data() + start, count) : nullptr;
        m_scratch.resize(start);
        // What is now last is a node made before: it may not grow in place.
        m_lastScratchCapacity = 0;
        return std::span<const MarkdownNode>(children, count);
    };
    while (true) {
        Frame &f = stack.back();
        if (f.next < 0) {
            if (stack.size() == 1)
                break;
            // The element goes to its parent's children with its own set there, not set first and copied: a node
            // written in pieces and read back whole at once stalls the copy.
            const Frame &done = stack.back();
            if (done.target == stack.size() - 1) {
                const auto children = takeChildren(done.start);
                m_scratch.push_back(done.node);
                m_scratch.back().setChildren(children.data(), children.size());
            }
            stack.pop_back();
            continue;
        }
        const int c = f.next;
        const Item &it = m_items[size_t(c)];
        f.next = it.next;
        if (it.node.isText() || it.first() < 0) {
            // No children: the line fields are the tree's -1 already.
            put(stack[f.target], it.node, it.capacity());
        } else if (f.depth >= kMaxNesting) {
            const Frame unwrapped{it.first(), f.depth, f.target, 0, MarkdownNode()};
            stack.push_back(unwrapped);
        } else {
            const int depth = f.depth + 1;
            Frame &element = stack.emplace_back();
            element.next = it.first();
            element.depth = depth;
            element.target = uint32_t(stack.size() - 1);
            element.start = uint32_t(m_scratch.size());
            element.node = it.node;
            element.node.setLines(-1, -1);
        }
    }
    const auto children = takeChildren(0);
    parent.setChildren(children.data(), children.size());
}

} // namespace lumaroq::markdown
