#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace lumaroq {

// A file name pattern from the assistant: "**/" stands for any number of whole folders (also
// none), "**" for any text, "*" for any text within one name, "?" for one character of a name;
// everything else matches itself, without regard to case. Backslashes count as "/".
// Matched by stepping all partial matches forward together, so the time is bounded by the
// pattern's length times the text's, whatever the pattern holds.
class GlobPattern {
public:
    explicit GlobPattern(const QString &pattern);

    bool matches(QStringView text) const;
    // Whether the pattern names folders too, and so is matched against a relative path rather than a
    // file name.
    bool hasFolderPart() const { return m_hasFolderPart; }

private:
    enum class Step {
        literal,    // one given character
        oneInName,  // "?"
        anyInName,  // "*"
        anyText,    // "**"
        anyFolders, // "**/", two states: the start and the loop inside
        anyFoldersLoop,
    };
    struct Token {
        Step step;
        char16_t folded = 0;
    };

    void addClosure(std::vector<char> &states, size_t state) const;

    std::vector<Token> m_tokens;
    bool m_hasFolderPart = false;
};

} // namespace lumaroq
