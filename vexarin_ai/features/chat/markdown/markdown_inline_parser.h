#pragma once

#include "vexarin_ai/features/chat/markdown/markdown_arena.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumaroq::markdown {

struct LinkReference {
    std::string destination;
    std::string title;
    bool operator==(const LinkReference &) const = default;
};

struct FootnoteUse {
    int number = 0;
    int uses = 0;
    bool operator==(const FootnoteUse &) const = default;
};

// What the inline parser reads of the document around the text it parses.
struct InlineContext {
    const MarkdownExtensionSet *set = nullptr;
    const std::unordered_map<std::string, LinkReference> *references = nullptr;
    // Normalised labels of the footnote definitions (with the order of their definition).
    const std::unordered_map<std::string, size_t> *footnotes = nullptr;
    // Footnotes numbered in the order of their first reference; the parser adds to it.
    std::unordered_map<std::string, FootnoteUse> *footnoteNumbers = nullptr;
    // Every label looked up while parsing ("^" in front for footnotes), so that a later change of the
    // definitions can tell which parsed blocks it affects.
    std::vector<std::string> *lookedUp = nullptr;
};

// Parses the inline content of one block (CommonMark's delimiter and bracket algorithms, linear in the text).
class InlineParser {
public:
    // Nodes go into the arena; so must the subjects, as text nodes are slices of them where they can be.
    InlineParser(const InlineContext &context, MarkdownArena &arena);
    ~InlineParser();
    InlineParser(const InlineParser &) = delete;
    InlineParser &operator=(const InlineParser &) = delete;

    // Parses subject (which lives in the arena) and makes the result the children of parent.
    void parse(std::string_view subject, MarkdownNode &parent);
    // How many footnote references the parses so far made.
    size_t footnoteRefsMade() const { return m_footnoteRefsMade; }

    // Reads a link reference definition at the start of text: the consumed length, or 0 when there is none.
    static size_t parseReference(std::string_view text, std::string *label, LinkReference *reference);

private:
    // 48 bytes: a paragraph of nothing but markup makes nearly an item per two bytes.
    struct Item {
        MarkdownNode node;
        int parent = -1;
        int prev = -1;
        int next = -1;
        int &first() { return node.m_firstLine; }
        int &last() { return node.m_lastLine; }
        int first() const { return node.m_firstLine; }
        int last() const { return node.m_lastLine; }
        // Non-zero when node.text is a buffer of this size in the arena that the item may append to in place.
        size_t capacity() const { return m_bits & kCapacityMask; }
        void setCapacity(size_t capacity) { m_bits = (m_bits & kDelimiterRunBit) | (capacity <= kCapacityMask ? uint32_t(capacity) : 0); }
        bool delimiterRun() const { return (m_bits & kDelimiterRunBit) != 0; }
        void setDelimiterRun() { m_bits |= kDelimiterRunBit; }

    private:
        static constexpr uint32_t kDelimiterRunBit = 0x80000000u;
        static constexpr uint32_t kCapacityMask = 0x7FFFFFFFu;
        uint32_t m_bits = 0;
    };

    struct Delimiter {
        int item;
        char c;
        int count;
        int original;
        bool canOpen;
        bool canClose;
        int prev;
        int next;
    };

    struct Bracket {
        int item;
        int prevDelimiter;
        size_t index; // position just after the opening bracket
        bool image;
        bool active;
        bool bracketAfter;
    };

    struct Frame {
        int next;
        int depth;
        uint32_t target; // the frame whose node receives the children: itself, or an ancestor when unwrapped
        uint32_t start;  // where its children begin in m_scratch
        MarkdownNode node;
    };

    // The working lists of a parse, kept per thread from parse to parse: a long text needs long lists, and
    // memory the process touches for the first time can cost more than the parse itself.
    struct Lists {
        std::vector<Item> items;
        std::vector<Delimiter> delimiters;
        std::vector<Bracket> brackets;
        std::vector<std::pair<size_t, size_t>> backtickRuns;
        std::vector<Frame> frames;
        std::vector<MarkdownNode> scratch;
    };
    static Lists &spareLists();

    // How long the plain text at the start of s is (all of s when it holds nothing else).
    size_t plainRun(std::string_view s) const;
    bool parseOne();
    void appendText(std::string_view text)
    {
        // Nearly always a slice of the subject that goes on where the last text ends, or a new text.
        const int last = m_items[0].last();
        if (last >= 0) {
            Item &item = m_items[size_t(last)];
            if (item.node.isText() && !item.delimiterRun()) {
                const std::string_view t = item.node.text();
                if (item.capacity() == 0 && t.data() + t.size() == text.data() && inSubject(text) && inSubject(t))
                    item.node.setText(std::string_view(t.data(), t.size() + text.size()));
                else
                    appendToItem(item, text);
                return;
            }
        }
        if (text.empty() || !inSubject(text)) {
            appendChild(0, newItem());
            appendToItem(m_items.back(), text);
            return;
        }
        appendChild(0, newTextItem(text));
    }
    void appendToItem(Item &item, std::string_view more)
    {
        std::string_view t = item.node.text();
        size_t capacity = item.capacity();
        appendTo(t, capacity, more);
        item.node.setText(t);
        item.setCapacity(capacity);
    }
    // Appends to a text that may be a slice of the subject or a buffer of the given capacity in the arena;
    // amortised linear however many pieces are appended.
    void appendTo(std::string_view &text, size_t &capacity, std::string_view more);
    bool inSubject(std::string_view s) const
    {
        return s.data() >= m_subject.data() && s.data() + s.size() <= m_subject.data() + m_subject.size();
    }
    MarkdownNode linkNode(std::string_view href, std::string_view text);
    int newItem(const MarkdownNode &node)
    {
        Item &item = m_items.emplace_back();
        item.node = node;
        item.node.setLines(-1, -1);
        return int(m_items.size() - 1);
    }
    // The frequent items, written in place: a node made on the stack and copied in is stored in pieces and read
    // back whole, which stalls the copy.
    int newItem()
    {
        m_items.emplace_back();
        return int(m_items.size() - 1);
    }
    int newTextItem(std::string_view text)
    {
        m_items.emplace_back().node.setText(text);
        return int(m_items.size() - 1);
    }
    // Markers that may still turn into markup (emphasis delimiters, link openers): text that others do not merge with.
    int newDelimiterRunItem(std::string_view text)
    {
        Item &item = m_items.emplace_back();
        item.node.setText(text);
        item.setDelimiterRun();
        return int(m_items.size() - 1);
    }
    int newElementItem(MarkdownTag tag)
    {
        m_items.emplace_back().node.setTag(tag);
        return int(m_items.size() - 1);
    }
    void appendChild(int parent, int child)
    {
        Item &c = m_items[size_t(child)];
        Item &p = m_items[size_t(parent)];
        c.parent = parent;
        c.next = -1;
        c.prev = p.last();
        if (c.prev >= 0)
            m_items[size_t(c.prev)].next = child;
        else
            p.first() = child;
        p.last() = child;
    }
    void insertAfter(int at, int item);
    void unlink(int item)
    {
        Item &i = m_items[size_t(item)];
        if (i.prev >= 0)
            m_items[size_t(i.prev)].next = i.next;
        else if (i.parent >= 0)
            m_items[size_t(i.parent)].first() = i.next;
        if (i.next >= 0)
            m_items[size_t(i.next)].prev = i.prev;
        else if (i.parent >= 0)
            m_items[size_t(i.parent)].last() = i.prev;
        i.parent = i.prev = i.next = -1;
    }
    void build(MarkdownNode &parent);

    void handleNewline();
    void handleBackslash();
    void handleBackticks();
    bool handleDelimiters(char c);
    void handleOpenBracket(bool image);
    void handleCloseBracket();
    bool handleAngleAutolink();
    void handleEntity();
    bool handleExtendedAutolink();
    bool handleEmailAutolink();
    void processEmphasis(int stackBottom);
    void removeDelimiter(int d);
    bool tryCustomSyntaxes();

    const InlineContext &m_context;
    MarkdownArena *m_arena;
    std::string_view m_subject;
    size_t m_pos = 0;
    std::vector<Item> m_items;
    std::vector<Delimiter> m_delimiters;
    int m_lastDelimiter = -1;
    std::vector<Bracket> m_brackets;
    // Every backtick run of the subject as (length, position), sorted.
    std::vector<std::pair<size_t, size_t>> m_backtickRuns;
    bool m_backticksScanned = false;
    std::vector<Frame> m_frames;
    // The children of the elements being built; only the last may still grow by a text that follows it.
    std::vector<MarkdownNode> m_scratch;
    size_t m_lastScratchCapacity = 0;
    size_t m_footnoteRefsMade = 0;
    bool m_strikethrough = false;
    bool m_autolinks = false;
    bool m_footnotes = false;
    bool m_inlineHtml = false;
    MarkdownInlineScanner m_scanner;
    // The custom syntaxes of the set in their order, and the bytes at which any of them may match.
    struct Custom {
        const MarkdownInlineSyntax *syntax;
        std::string_view starts;
    };
    std::vector<Custom> m_customs;
    bool m_customStart[256] = {};
    bool m_special[256] = {};
    // Where a run of plain text may end: the special bytes, and the first letters of extended autolinks.
    bool m_textStop[256] = {};
};

} // namespace lumaroq::markdown
