#include "vexarin_ai/features/chat/markdown/markdown_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
constexpr size_t kCachedBlocks = 128;

// Full-size blocks given back by the arenas of this thread.
struct BlockCache {
    std::vector<char *> blocks;
    ~BlockCache()
    {
        for (char *b : blocks)
            delete[] b;
    }
};

BlockCache &cache()
{
    thread_local BlockCache c;
    return c;
}

char *takeBlock(size_t size)
{
    if (size == kFullBlock) {
        auto &blocks = cache().blocks;
        if (!blocks.empty()) {
            char *b = blocks.back();
            blocks.pop_back();
            return b;
        }
    }
    char *b = new char[size];
    MARKDOWN_POISON(b, size);
    return b;
}

void giveBlock(char *block, size_t size)
{
    auto &blocks = cache().blocks;
    MARKDOWN_POISON(block, size);
    if (size == kFullBlock && blocks.size() < kCachedBlocks) {
        blocks.push_back(block);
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
        m_bytesHeld += bytes + align;
        m_blocks.push_back(Block{takeBlock(bytes + align), bytes + align});
        char *p = aligned(m_blocks.back().data);
        MARKDOWN_UNPOISON(p, bytes);
        return p;
    }
    m_bytesHeld += m_blockSize;
    m_blocks.push_back(Block{takeBlock(m_blockSize), m_blockSize});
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
    node.attributeData = attributes;
    node.attributeCount = uint32_t(n);
}

MarkdownNode MarkdownArena::deepCopy(const MarkdownNode &node)
{
    // Everything is copied, tag names too: a custom syntax may have made its own.
    MarkdownNode n = node;
    n.tag = copy(node.tag);
    n.text = copy(node.text);
    const auto attributes = node.attributes();
    if (!attributes.empty()) {
        MarkdownAttribute *a = allocate<MarkdownAttribute>(attributes.size());
        for (size_t i = 0; i < attributes.size(); ++i)
            a[i] = MarkdownAttribute{copy(attributes[i].name), copy(attributes[i].value)};
        n.attributeData = a;
    }
    const auto children = node.children();
    if (!children.empty()) {
        MarkdownNode *c = allocate<MarkdownNode>(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            c[i] = deepCopy(children[i]);
        n.childData = c;
    }
    return n;
}

void MarkdownArena::setChildren(MarkdownNode &node, std::span<const MarkdownNode> children)
{
    if (children.empty()) {
        node.childData = nullptr;
        node.childCount = 0;
        return;
    }
    MarkdownNode *copy = allocate<MarkdownNode>(children.size());
    std::memcpy(static_cast<void *>(copy), children.data(), children.size() * sizeof(MarkdownNode));
    node.childData = copy;
    node.childCount = uint32_t(children.size());
}

} // namespace lumaroq
