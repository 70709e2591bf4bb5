#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_node.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace lumaroq {

// The storage of one parse: nodes, attribute and child arrays, decoded text and the copy of the source that
// verbatim text points into, carved from a few large blocks and released all at once. Whatever points into an
// arena must not outlive it; documents keep the arenas of the blocks they hold. As a memory resource it serves
// the parser's temporary structures, whose memory goes back only with the arena.
//
// Full-size blocks are kept for reuse by later arenas of the same thread (up to a bound), so that parsing
// large texts does not map and unmap fresh pages every time.
class MarkdownArena final : public std::pmr::memory_resource {
public:
    MarkdownArena() = default;
    ~MarkdownArena() override;
    MarkdownArena(const MarkdownArena &) = delete;
    MarkdownArena &operator=(const MarkdownArena &) = delete;

    // Uninitialised room for n objects of a trivially destructible type.
    template <typename T>
    T *allocate(size_t n)
    {
        static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
        return static_cast<T *>(allocateAligned(n * sizeof(T), alignof(T)));
    }
    char *allocateText(size_t n) { return static_cast<char *>(allocateAligned(n, 1)); }

    std::string_view copy(std::string_view s);
    // A copy of count nodes. Most child arrays hold one to three, which plain stores copy faster than a call.
    MarkdownNode *copyNodes(const MarkdownNode *nodes, size_t count)
    {
        MarkdownNode *out = allocate<MarkdownNode>(count);
        switch (count) {
        case 3: out[2] = nodes[2]; [[fallthrough]];
        case 2: out[1] = nodes[1]; [[fallthrough]];
        case 1: out[0] = nodes[0]; break;
        default: std::memcpy(static_cast<void *>(out), nodes, count * sizeof(MarkdownNode)); break;
        }
        return out;
    }
    std::string_view concat(std::string_view a, std::string_view b);

    // Sets or replaces an attribute; the name and value must live as long as the arena (literals, slices of the
    // text being parsed, or copies made here).
    void setAttribute(MarkdownNode &node, std::string_view name, std::string_view value);
    void setChildren(MarkdownNode &node, std::span<const MarkdownNode> children);
    // The node with all it views (text, attributes, descendants) copied into this arena.
    MarkdownNode deepCopy(const MarkdownNode &node);

    // A point to go back to: rewind() releases everything allocated after mark() at once.
    struct Mark {
        size_t blocks = 0;
        char *next = nullptr;
        char *end = nullptr;
        size_t blockSize = 0;
    };
    Mark mark() const { return Mark{m_blocks.size(), m_next, m_end, m_blockSize}; }
    // The memory the arena holds.
    size_t bytesHeld() const { return m_bytesHeld; }
    void rewind(const Mark &mark);

private:
    struct Block {
        char *data;
        size_t size;
    };

    void *allocateAligned(size_t bytes, size_t align)
    {
        // The common case, inline: room left in the current block.
        if (m_next) {
            const auto v = reinterpret_cast<std::uintptr_t>(m_next);
            char *p = reinterpret_cast<char *>((v + align - 1) & ~(std::uintptr_t(align) - 1));
            if (p <= m_end && size_t(m_end - p) >= bytes) {
                m_next = p + bytes;
                // Recycled blocks are rarely still in the cache: ask for the lines about to be written.
                __builtin_prefetch(m_next + 512, 1);
                unpoison(p, bytes);
                return p;
            }
        }
        return allocateSlow(bytes, align);
    }
    void *allocateSlow(size_t bytes, size_t align);
    static void unpoison(void *p, size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
        (void)p;
        (void)bytes;
#endif
    }
    void *do_allocate(size_t bytes, size_t align) override { return allocateAligned(bytes, align); }
    void do_deallocate(void *, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    char *m_end = nullptr;
    size_t m_blockSize = 2 * 1024;
    size_t m_bytesHeld = 0;
};

} // namespace lumaroq
