#pragma once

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
    // Normalised labels of the footnote definitions.
    const std::unordered_set<std::string> *footnotes = nullptr;
    // Footnotes numbered in the order of their first reference; the parser adds to it.
    std::unordered_map<std::string, FootnoteUse> *footnoteNumbers = nullptr;
    // Every label looked up while parsing ("^" in front for footnotes), so that a later change of the
    // definitions can tell which parsed blocks it affects.
    std::vector<std::string> *lookedUp = nullptr;
};

// Parses the inline content of one block (CommonMark's delimiter and bracket algorithms, linear in the text).
class InlineParser {
public:
    explicit InlineParser(const InlineContext &context);

    void parse(std::string_view subject, std::vector<MarkdownNode> &out);

    // Reads a link reference definition at the start of text: the consumed length, or 0 when there is none.
    static size_t parseReference(std::string_view text, std::string *label, LinkReference *reference);

private:
    struct Item {
        MarkdownNode node;
        int parent = -1;
        int first = -1;
        int last = -1;
        int prev = -1;
        int next = -1;
        bool delimiterRun = false;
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

    bool parseOne();
    void appendText(std::string_view text);
    int newItem(MarkdownNode node);
    void appendChild(int parent, int child);
    void insertAfter(int at, int item);
    void unlink(int item);
    void build(std::vector<MarkdownNode> &out);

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
    bool startsAutolinkHere() const;

    const InlineContext &m_context;
    std::string_view m_subject;
    size_t m_pos = 0;
    std::vector<Item> m_items;
    std::vector<Delimiter> m_delimiters;
    int m_lastDelimiter = -1;
    std::vector<Bracket> m_brackets;
    std::unordered_map<size_t, std::vector<size_t>> m_backtickRuns;
    bool m_backticksScanned = false;
    bool m_strikethrough = false;
    bool m_autolinks = false;
    bool m_footnotes = false;
    bool m_inlineHtml = false;
    MarkdownInlineScanner *m_scanner = nullptr;
    bool m_special[256] = {};
};

} // namespace lumaroq::markdown
