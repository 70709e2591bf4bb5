#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

// An answer with the reasoning section that some models write at its very start, between thinking
// tags, taken apart from the answer proper. Computed from the text on every rebuild; nothing of it
// is stored.
struct ThinkingSplit {
    // Trimmed; none when the answer opens with no thinking tag (empty for an empty section).
    std::optional<QString> thinking;
    // The answer without the section: what the body shows, Copy copies and Read aloud reads.
    QString content;
    // The section was opened and its closing tag has not arrived (yet).
    bool unclosed = false;

    bool operator==(const ThinkingSplit &) const = default;

    // Only an opening "think" or "thinking" tag at the start of the whole text (after white space,
    // in any letter case) counts, and only the closing tag of the same name ends it.
    static ThinkingSplit of(const QString &text);
};

} // namespace lumaroq
