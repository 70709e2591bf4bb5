#include "vexarin_ai/features/chat/markdown/markdown_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Released and unused room is poisoned, so that a stale pointer into an arena is caught like one into the heap.
#define MARKDOWN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MARKDOWN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MARKDOWN_POISON(p, n) ((void)(p), (void)(n))
#define MARKDOWN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace lumaroq {

namespace {

constexpr size_t kFullBlock = 256 * 1024;
// What the blocks kept for reuse may hold in all, per thread.
constexpr size_t kCachedBytes = 32 * 1024 * 1024;

// Blocks given back by the arenas of this thread: full-size ones, and the larger ones that hold a whole text.
struct BlockCache {
    std::vector<char *> full;
    std::vector<std::pair<char *, size_t>> large;
    size_t bytes = 0;
    ~BlockCache()
    {
        for (char *b : full)
            delete[] b;
        for (const auto &b : large)
            delete[] b.first;
    }
};

BlockCache &cache()
{
    thread_local BlockCache c;
    return c;
}

// A block of at least size bytes; size is set to what it really holds.
char *takeBlock(size_t &size)
{
    BlockCache &c = cache();
    if (size == kFullBlock && !c.full.empty()) {
        char *b = c.full.back();
        c.full.pop_back();
        c.bytes -= kFullBlock;
        return b;
    }
    if (size > kFullBlock) {
        // The smallest that fits, if it is not more than twice too large.
        size_t best = c.large.size();
        for (size_t i = 0; i < c.large.size(); ++i) {
            const size_t have = c.large[i].second;
            if (have >= size && have / 2 <= size && (best == c.large.size() || have < c.large[best].second))
                best = i;
        }
        if (best != c.large.size()) {
            const auto [b, have] = c.large[best];
            c.large.erase(c.large.begin() + long(best));
            c.bytes -= have;
            size = have;
            return b;
        }
    }
    char *b = new char[size];
    MARKDOWN_POISON(b, size);
    return b;
}

void giveBlock(char *block, size_t size)
{
    BlockCache &c = cache();
    MARKDOWN_POISON(block, size);
    if (size >= kFullBlock && c.bytes + size <= kCachedBytes) {
        if (size == kFullBlock)
            c.full.push_back(block);
        else
            c.large.emplace_back(block, size);
        c.bytes += size;
    } else {
        MARKDOWN_UNPOISON(block, size);
        delete[] block;
    }
}

} // namespace

MarkdownArena::~MarkdownArena()
{
    for (const Block &b : m_blocks)
        giveBlock(b.data, b.size);
}

void *MarkdownArena::allocateSlow(size_t bytes, size_t align)
{
    auto aligned = [align](char *p) {
        const auto v = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char *>((v + align - 1) & ~(std::uintptr_t(align) - 1));
    };
    // A request larger than a block gets a block of its own, so the current block keeps its free room.
    if (bytes + align > m_blockSize / 4) {
        size_t size = bytes + align;
        char *block = takeBlock(size);
        m_bytesHeld += size;
        m_blocks.push_back(Block{block, size});
        char *p = aligned(block);
        MARKDOWN_UNPOISON(p, bytes);
        return p;
    }
    size_t size = m_blockSize;
    char *block = takeBlock(size);
    m_bytesHeld += size;
    m_blocks.push_back(Block{block, size});
    m_next = m_blocks.back().data;
    m_end = m_next + m_blockSize;
    m_blockSize = std::min(m_blockSize * 2, kFullBlock);
    char *p = aligned(m_next);
    m_next = p + bytes;
    MARKDOWN_UNPOISON(p, bytes);
    return p;
}

void MarkdownArena::rewind(const Mark &mark)
{
    while (m_blocks.size() > mark.blocks) {
        m_bytesHeld -= m_blocks.back().size;
        giveBlock(m_blocks.back().data, m_blocks.back().size);
        m_blocks.pop_back();
    }
    if (mark.next && m_next && mark.end == m_end && m_next > mark.next)
        MARKDOWN_POISON(mark.next, size_t(m_next - mark.next));
    m_next = mark.next;
    m_end = mark.end;
    m_blockSize = mark.blockSize;
}

std::string_view MarkdownArena::copy(std::string_view s)
{
    if (s.empty())
        return {};
    char *p = allocateText(s.size());
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
}

std::string_view MarkdownArena::concat(std::string_view a, std::string_view b)
{
    if (a.empty())
        return copy(b);
    if (b.empty())
        return copy(a);
    char *p = allocateText(a.size() + b.size());
    std::memcpy(p, a.data(), a.size());
    std::memcpy(p + a.size(), b.data(), b.size());
    return {p, a.size() + b.size()};
}

void MarkdownArena::setAttribute(MarkdownNode &node, std::string_view name, std::string_view value)
{
    // Attribute arrays are tiny: copy on write keeps nodes immutable once shared.
    const auto old = node.attributes();
    size_t count = old.size();
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i].name == name) {
            count = old.size() - 1;
            break;
        }
    }
    if (count + 1 > MarkdownNode::kMaxAttributes)
        throw std::length_error("too many attributes on a markdown node");
    MarkdownAttribute *attributes = allocate<MarkdownAttribute>(count + 1);
    size_t n = 0;
    bool replaced = false;
    for (const auto &a : old) {
        if (a.name == name) {
            attributes[n++] = MarkdownAttribute{name, value};
            replaced = true;
        } else {
            attributes[n++] = a;
        }
    }
    if (!replaced)
        attributes[n++] = MarkdownAttribute{name, value};
    node.setAttributes(attributes, n);
}

MarkdownNode MarkdownArena::deepCopy(const MarkdownNode &node)
{
    MarkdownNode n = node;
    const auto attributes = node.attributes();
    if (!attributes.empty()) {
        MarkdownAttribute *a = allocate<MarkdownAttribute>(attributes.size());
        for (size_t i = 0; i < attributes.size(); ++i)
            a[i] = MarkdownAttribute{copy(attributes[i].name), copy(attributes[i].value)};
        n.setAttributes(a, attributes.size());
    }
    const auto children = node.children();
    if (!children.empty()) {
        MarkdownNode *c = allocate<MarkdownNode>(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            c[i] = deepCopy(children[i]);
        n.setChildren(c, children.size());
    } else if (!node.text().empty()) {
        n.setText(copy(node.text()));
    }
    return n;
}

void MarkdownArena::setChildren(MarkdownNode &node, std::span<const MarkdownNode> children)
{
    if (children.empty()) {
        node.setChildren(nullptr, 0);
        return;
    }
    MarkdownNode *copy = allocate<MarkdownNode>(children.size());
    std::memcpy(static_cast<void *>(copy), children.data(), children.size() * sizeof(MarkdownNode));
    node.setChildren(copy, children.size());
}

} // namespace lumaroq
