// A diff applied as a patch to the old text must give the new text.
//
// Input: the old text, a form feed, the new text (UTF-8; without a form feed the new text is
// empty). The diff gives a form feed no meaning, so the new text may hold more of them.
// The patch is applied line by line from what the diff's lines say: hunk headers
// "@@ -S,oldCount +T,newCount @@" (S and T name the line before the hunk when its count is 0),
// then context (" "), removed ("-") and added ("+") lines.

#include "vexarin_ai/bridge/local_files/text_diff.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

using namespace lumaroq;

namespace {

[[noreturn]] void fail(const std::string &why, const QList<DiffLine> &diff)
{
    std::string shown;
    for (const auto &line : diff)
        shown += line.rendered().toStdString() + "\n";
    std::fprintf(stderr, "\n%s\n--- diff ---\n%s", why.c_str(), shown.c_str());
    std::abort();
}

// The lines a diff speaks of: CR LF counts as LF, a line end at the very end adds no empty line,
// a lone CR stays in its line.
QStringList linesOf(QString text)
{
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Header {
    qsizetype oldStart, oldCount, newStart, newCount;
};

std::optional<Header> headerOf(const QString &text)
{
    static const std::regex form(R"(@@ -(\d+),(\d+) \+(\d+),(\d+) @@)");
    std::smatch m;
    const std::string s = text.toStdString();
    if (!std::regex_match(s, m, form))
        return std::nullopt;
    return Header {std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3]), std::stoll(m[4])};
}

QStringList applyPatch(const QStringList &old, const QList<DiffLine> &diff)
{
    QStringList out;
    qsizetype next = 0; // the old line to copy next, from 0
    for (qsizetype i = 0; i < diff.size();) {
        if (diff[i].kind != DiffKind::hunk)
            fail("a line outside a hunk", diff);
        const auto header = headerOf(diff[i].text);
        if (!header)
            fail("a malformed hunk header: " + diff[i].text.toStdString(), diff);
        // A hunk without old lines starts after its line S; one with old lines starts at it.
        const qsizetype first = header->oldCount == 0 ? header->oldStart : header->oldStart - 1;
        if (first < next || first > old.size())
            fail("a hunk that starts before the previous one ended or past the text", diff);
        while (next < first)
            out.append(old[next++]);
        const qsizetype newFirst = header->newCount == 0 ? header->newStart : header->newStart - 1;
        if (newFirst != out.size())
            fail("a hunk whose new start is not where the new text stands", diff);
        qsizetype oldSeen = 0, newSeen = 0;
        for (++i; i < diff.size() && diff[i].kind != DiffKind::hunk; ++i) {
            const DiffLine &line = diff[i];
            if (line.kind == DiffKind::added) {
                out.append(line.text);
                ++newSeen;
                continue;
            }
            if (next >= old.size() || old[next] != line.text)
                fail("a context or removed line that is not the old text's", diff);
            ++next;
            ++oldSeen;
            if (line.kind == DiffKind::context) {
                out.append(line.text);
                ++newSeen;
            }
        }
        if (oldSeen != header->oldCount || newSeen != header->newCount)
            fail("a hunk whose counts are not its lines", diff);
    }
    while (next < old.size())
        out.append(old[next++]);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    size_t cut = 0;
    while (cut < size && data[cut] != '\f')
        ++cut;
    const QString before = QString::fromUtf8(bytes, qsizetype(cut));
    const QString after = cut < size ? QString::fromUtf8(bytes + cut + 1, qsizetype(size - cut - 1)) : QString();

    const QList<DiffLine> diff = unifiedDiff(before, after);
    const QStringList oldLines = linesOf(before), newLines = linesOf(after);
    if (diff.isEmpty()) {
        if (oldLines != newLines)
            fail("an empty diff of texts whose lines differ", diff);
        return 0;
    }
    if (diff.last().kind == DiffKind::cut) {
        if (diff.size() != 401)
            fail("a cut line after other than 400 lines", diff);
        return 0; // a shortened diff cannot be applied
    }
    if (applyPatch(oldLines, diff) != newLines)
        fail("the patched old text is not the new text", diff);
    return 0;
}
