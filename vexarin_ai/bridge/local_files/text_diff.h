#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

enum class DiffKind { context, added, removed, hunk, cut };

// One line of a unified diff, without its line end: for a hunk line its header, for a cut line
// the note saying how many lines were left out.
struct DiffLine {
    DiffKind kind = DiffKind::context;
    QString text;

    // "+text", "-text", " text", or the text itself for hunk and cut lines.
    QString rendered() const;

    bool operator==(const DiffLine &) const = default;
};

// The result of an exact edit: exactly one of the two is set.
struct EditOutcome {
    std::optional<QString> text;
    std::optional<QString> error;
};

// Replaces the one occurrence of oldText in content by newText. Refuses an empty, missing or
// repeated oldText with a message written for the assistant. A file with CRLF line ends edited
// with an LF-only oldText is forgiven once: both texts are brought to CRLF.
EditOutcome applyExactEdit(const QString &content, const QString &oldText, const QString &newText);

// The line diff of two texts with three lines of context, at most 400 lines plus a cut line.
// Empty when both texts have the same lines.
QList<DiffLine> unifiedDiff(const QString &before, const QString &after);

} // namespace lumaroq
