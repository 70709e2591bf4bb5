// The inline parser's list of items and the tree made from it at the end.
#include "vexarin_ai/features/chat/markdown/markdown_inline_parser.h"

#include <algorithm>
#include <cstring>

namespace lumaroq::markdown {

namespace {

constexpr int kMaxNesting = 64;

} // namespace

int InlineParser::newItem(MarkdownNode node)
{
    m_items.push_back(Item{std::move(node)});
    return int(m_items.size() - 1);
}

void InlineParser::appendChild(int parent, int child)
{
    Item &c = m_items[child];
    c.parent = parent;
    c.next = -1;
    c.prev = m_items[parent].last;
    if (c.prev >= 0)
        m_items[c.prev].next = child;
    else
        m_items[parent].first = child;
    m_items[parent].last = child;
}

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
        m_items[parent].last = item;
    m_items[at].next = item;
}

void InlineParser::unlink(int item)
{
    Item &i = m_items[item];
    if (i.prev >= 0)
        m_items[i.prev].next = i.next;
    else if (i.parent >= 0)
        m_items[i.parent].first = i.next;
    if (i.next >= 0)
        m_items[i.next].prev = i.prev;
    else if (i.parent >= 0)
        m_items[i.parent].last = i.prev;
    i.parent = i.prev = i.next = -1;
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

void InlineParser::appendText(std::string_view text)
{
    const int last = m_items[0].last;
    if (last >= 0 && m_items[last].node.isText() && !m_items[last].delimiterRun) {
        Item &item = m_items[last];
        std::string_view t = item.node.text();
        appendTo(t, item.capacity, text);
        item.node.setText(t);
        return;
    }
    Item &item = m_items.emplace_back();
    if (!text.empty() && inSubject(text)) {
        item.node.setText(text);
    } else {
        std::string_view t;
        appendTo(t, item.capacity, text);
        item.node.setText(t);
    }
    appendChild(0, int(m_items.size() - 1));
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
    stack.push_back(Frame{m_items[0].first, MarkdownNode(), 0, 0, 0});
    auto put = [&](size_t target, const MarkdownNode &node, size_t capacity) {
        if (node.isText()) {
            if (node.text().empty())
                return;
            if (m_scratch.size() > stack[target].start && m_scratch.back().node.isText()) {
                Scratch &last = m_scratch.back();
                std::string_view t = last.node.text();
                appendTo(t, last.capacity, node.text());
                last.node.setText(t);
                return;
            }
        }
        m_scratch.push_back(Scratch{node, capacity});
    };
    auto close = [&](Frame &frame) {
        const size_t start = frame.start;
        const size_t count = m_scratch.size() - start;
        MarkdownNode *children = count ? m_arena->allocate<MarkdownNode>(count) : nullptr;
        for (size_t i = 0; i < count; ++i)
            children[i] = m_scratch[start + i].node;
        frame.node.setChildren(children, count);
        m_scratch.resize(start);
    };
    while (true) {
        Frame &f = stack.back();
        if (f.next < 0) {
            if (stack.size() == 1)
                break;
            Frame done = stack.back();
            stack.pop_back();
            if (done.target == stack.size()) {
                close(done);
                put(stack.back().target, done.node, 0);
            }
            continue;
        }
        const int c = f.next;
        f.next = m_items[c].next;
        const Item &it = m_items[c];
        const size_t target = f.target;
        if (it.node.isText() || it.first < 0) {
            put(target, it.node, it.capacity);
        } else if (f.depth >= kMaxNesting) {
            const int depth = f.depth;
            stack.push_back(Frame{it.first, MarkdownNode(), depth, target, 0});
        } else {
            const int depth = f.depth + 1;
            stack.push_back(Frame{it.first, it.node, depth, stack.size(), m_scratch.size()});
        }
    }
    MarkdownNode root = parent;
    Frame top{-1, root, 0, 0, 0};
    close(top);
    parent.setChildren(top.node.children().data(), top.node.children().size());
}

} // namespace lumaroq::markdown
