#include "vexarin_ai/bridge/local_files/text_diff.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace lumaroq {

namespace {

constexpr int contextLines = 3;
constexpr int maxShownLines = 400;
// Above this many line pairs the quadratic table would cost more than about 8 MB.
constexpr qint64 maxTableCells = 2000000;

qsizetype countOccurrences(const QString &content, const QString &needle)
{
    qsizetype count = 0;
    for (qsizetype at = content.indexOf(needle); at >= 0; at = content.indexOf(needle, at + 1))
        ++count;
    return count;
}

// An empty text has no lines; a line end at the very end adds no empty line; a lone "\r" stays
// part of its line.
QList<QStringView> linesOf(const QString &text, QString &storage)
{
    QList<QStringView> lines;
    if (text.isEmpty())
        return lines;
    storage = text;
    storage.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringView all(storage);
    qsizetype start = 0;
    while (start <= all.size()) {
        const qsizetype end = all.indexOf(u'\n', start);
        if (end < 0) {
            if (start < all.size())
                lines.append(all.mid(start));
            break;
        }
        lines.append(all.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Op {
    DiffKind kind;
    QStringView text;
};

void lcsScript(const QList<QStringView> &a, qsizetype aFrom, qsizetype n, const QList<QStringView> &b,
               qsizetype bFrom, qsizetype m, std::vector<Op> &ops)
{
    if (n == 0) {
        for (qsizetype j = 0; j < m; ++j)
            ops.push_back({DiffKind::added, b[bFrom + j]});
        return;
    }
    if (m == 0) {
        for (qsizetype i = 0; i < n; ++i)
            ops.push_back({DiffKind::removed, a[aFrom + i]});
        return;
    }
    const qsizetype width = m + 1;
    std::vector<std::uint32_t> table(static_cast<size_t>((n + 1) * width), 0);
    auto at = [&](qsizetype i, qsizetype j) -> std::uint32_t & { return table[static_cast<size_t>(i * width + j)]; };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            if (a[aFrom + i] == b[bFrom + j])
                at(i, j) = at(i + 1, j + 1) + 1;
            else
                at(i, j) = std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    qsizetype i = 0, j = 0;
    while (i < n && j < m) {
        if (a[aFrom + i] == b[bFrom + j]) {
            ops.push_back({DiffKind::context, a[aFrom + i]});
            ++i;
            ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            ops.push_back({DiffKind::added, b[bFrom + j]});
            ++j;
        } else {
            ops.push_back({DiffKind::removed, a[aFrom + i]});
            ++i;
        }
    }
    for (; i < n; ++i)
        ops.push_back({DiffKind::removed, a[aFrom + i]});
    for (; j < m; ++j)
        ops.push_back({DiffKind::added, b[bFrom + j]});
}

std::vector<Op> editScript(const QList<QStringView> &a, const QList<QStringView> &b)
{
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype aEnd = a.size(), bEnd = b.size();
    while (aEnd > prefix && bEnd > prefix && a[aEnd - 1] == b[bEnd - 1]) {
        --aEnd;
        --bEnd;
    }
    std::vector<Op> ops;
    ops.reserve(static_cast<size_t>(std::max(a.size(), b.size())));
    for (qsizetype i = 0; i < prefix; ++i)
        ops.push_back({DiffKind::context, a[i]});
    const qsizetype n = aEnd - prefix, m = bEnd - prefix;
    if (n * m > maxTableCells) {
        for (qsizetype i = prefix; i < aEnd; ++i)
            ops.push_back({DiffKind::removed, a[i]});
        for (qsizetype j = prefix; j < bEnd; ++j)
            ops.push_back({DiffKind::added, b[j]});
    } else {
        lcsScript(a, prefix, n, b, prefix, m, ops);
    }
    for (qsizetype i = aEnd; i < a.size(); ++i)
        ops.push_back({DiffKind::context, a[i]});
    return ops;
}

} // namespace

QString DiffLine::rendered() const
{
    switch (kind) {
    case DiffKind::added:
        return QLatin1Char('+') + text;
    case DiffKind::removed:
        return QLatin1Char('-') + text;
    case DiffKind::context:
        return QLatin1Char(' ') + text;
    case DiffKind::hunk:
    case DiffKind::cut:
        break;
    }
    return text;
}

EditOutcome applyExactEdit(const QString &content, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return {.error = QStringLiteral("old_text is empty. Give the exact text to replace (read the file first).")};
    QString oldPiece = oldText;
    QString newPiece = newText;
    qsizetype count = countOccurrences(content, oldPiece);
    if (count == 0 && content.contains(QStringLiteral("\r\n")) && oldPiece.contains(u'\n')
        && !oldPiece.contains(u'\r')) {
        oldPiece.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        newPiece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        newPiece.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        count = countOccurrences(content, oldPiece);
    }
    if (count == 0)
        return {.error = QStringLiteral("old_text was not found in the file. It must match the file exactly, "
                                        "including spaces and line breaks; read the file again.")};
    if (count > 1)
        return {.error = QStringLiteral("old_text occurs %1 times in the file; it must occur exactly once. "
                                        "Include more surrounding lines to make it unique.")
                             .arg(count)};
    const qsizetype at = content.indexOf(oldPiece);
    return {.text = content.left(at) + newPiece + content.mid(at + oldPiece.size())};
}

QList<DiffLine> unifiedDiff(const QString &before, const QString &after)
{
    QString beforeStorage, afterStorage;
    const QList<QStringView> a = linesOf(before, beforeStorage);
    const QList<QStringView> b = linesOf(after, afterStorage);
    const std::vector<Op> ops = editScript(a, b);

    const qsizetype total = static_cast<qsizetype>(ops.size());
    std::vector<char> marked(ops.size(), 0);
    bool changed = false;
    for (qsizetype i = 0; i < total; ++i) {
        if (ops[i].kind == DiffKind::context)
            continue;
        changed = true;
        for (qsizetype k = std::max<qsizetype>(0, i - contextLines); k <= std::min(total - 1, i + contextLines); ++k)
            marked[k] = 1;
    }
    QList<DiffLine> result;
    if (!changed)
        return result;

    // Lines past the cap are only counted, so a huge diff costs no more memory than the shown part.
    qsizetype emitted = 0;
    auto push = [&](DiffKind kind, QStringView text) {
        if (emitted++ < maxShownLines)
            result.append({kind, text.toString()});
    };
    qsizetype oldLine = 1, newLine = 1;
    for (qsizetype i = 0; i < total;) {
        if (!marked[i]) {
            if (ops[i].kind != DiffKind::added)
                ++oldLine;
            if (ops[i].kind != DiffKind::removed)
                ++newLine;
            ++i;
            continue;
        }
        qsizetype end = i;
        qsizetype oldCount = 0, newCount = 0;
        while (end < total && marked[end]) {
            if (ops[end].kind != DiffKind::added)
                ++oldCount;
            if (ops[end].kind != DiffKind::removed)
                ++newCount;
            ++end;
        }
        const qsizetype oldStart = oldCount == 0 ? oldLine - 1 : oldLine;
        const qsizetype newStart = newCount == 0 ? newLine - 1 : newLine;
        push(DiffKind::hunk,
             QStringLiteral("@@ -%1,%2 +%3,%4 @@").arg(oldStart).arg(oldCount).arg(newStart).arg(newCount));
        for (; i < end; ++i)
            push(ops[i].kind, ops[i].text);
        oldLine += oldCount;
        newLine += newCount;
    }
    if (emitted > maxShownLines)
        result.append({DiffKind::cut, QStringLiteral("\u2026 %1 more lines").arg(emitted - maxShownLines)});
    return result;
}

} // namespace lumaroq
