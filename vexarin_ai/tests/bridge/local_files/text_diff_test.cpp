#include "vexarin_ai/bridge/local_files/text_diff.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

QStringList rendered(const QList<DiffLine> &lines)
{
    QStringList result;
    for (const DiffLine &line : lines)
        result.append(line.rendered());
    return result;
}

QString numberedLines(int count, int changed = 0)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += (i == changed ? QStringLiteral("changed %1\n") : QStringLiteral("line %1\n")).arg(i);
    return text;
}

} // namespace

TEST(ApplyExactEditTest, ReplacesOneOccurrenceOrExplainsWhyNot)
{
    struct Case {
        const char *why;
        QString content, oldText, newText;
        std::optional<QString> text;
        std::optional<QString> error;
    };
    const QString notFound = QStringLiteral("old_text was not found in the file. It must match the file exactly, "
                                            "including spaces and line breaks; read the file again.");
    const Case cases[] = {
        {"one occurrence is replaced", "alpha beta gamma", "beta", "BETA", QStringLiteral("alpha BETA gamma"), {}},
        {"the new text may be empty", "alpha beta", " beta", "", QStringLiteral("alpha"), {}},
        {"an empty old text is refused", "abc", "", "x", {},
         QStringLiteral("old_text is empty. Give the exact text to replace (read the file first).")},
        {"a missing old text is refused", "abc", "abd", "x", {}, notFound},
        {"case counts", "Hello", "hello", "x", {}, notFound},
        {"two occurrences are refused with their count", "one two one", "one", "x", {},
         QStringLiteral("old_text occurs 2 times in the file; it must occur exactly once. Include more surrounding "
                        "lines to make it unique.")},
        {"overlapping occurrences count too", "aaa", "aa", "b", {},
         QStringLiteral("old_text occurs 2 times in the file; it must occur exactly once. Include more surrounding "
                        "lines to make it unique.")},
        {"an LF old text edits a CRLF file, and the new text gets CRLF also where it mixed both",
         "a\r\nb\r\nc\r\n", "a\nb\n", "x\r\ny\nz\n", QStringLiteral("x\r\ny\r\nz\r\nc\r\n"), {}},
        {"an old text with a CR is taken as it is", "a\r\nb\r\n", "a\r\nb\n", "x", {}, notFound},
        {"an LF file is not converted", "a\nb\n", "a\nb", "x\r\ny", QStringLiteral("x\r\ny\n"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const EditOutcome outcome = applyExactEdit(c.content, c.oldText, c.newText);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST(UnifiedDiffTest, HunksCarryThreeLinesOfContextAndBothCounts)
{
    struct Case {
        const char *why;
        QString before, after;
        QStringList expected;
    };
    const Case cases[] = {
        {"the same lines give nothing", "a\nb\n", "a\nb\n", {}},
        {"a final line end alone changes no line", "a\nb", "a\nb\n", {}},
        {"CRLF and LF line ends are the same lines", "a\r\nb\r\n", "a\nb\n", {}},
        {"an empty before", "", "x\ny\nz\n", {"@@ -0,0 +1,3 @@", "+x", "+y", "+z"}},
        {"an empty after", "x\ny\n", "", {"@@ -1,2 +0,0 @@", "-x", "-y"}},
        {"a single changed line in the middle of 20", numberedLines(20), numberedLines(20, 10),
         {"@@ -7,7 +7,7 @@", " line 7", " line 8", " line 9", "-line 10", "+changed 10", " line 11", " line 12",
          " line 13"}},
        {"at a tie the removal comes first", "a\nb\nc\n", "a\nx\nc\n", {"@@ -1,3 +1,3 @@", " a", "-b", "+x", " c"}},
        {"changes six context lines apart share one hunk", numberedLines(14, 1).replace("line 8\n", "changed 8\n"),
         numberedLines(14),
         {"@@ -1,11 +1,11 @@", "-changed 1", "+line 1", " line 2", " line 3", " line 4", " line 5", " line 6",
          " line 7", "-changed 8", "+line 8", " line 9", " line 10", " line 11"}},
        {"seven context lines apart give two hunks", numberedLines(20, 1).replace("line 9\n", "changed 9\n"),
         numberedLines(20),
         {"@@ -1,4 +1,4 @@", "-changed 1", "+line 1", " line 2", " line 3", " line 4", "@@ -6,7 +6,7 @@",
          " line 6", " line 7", " line 8", "-changed 9", "+line 9", " line 10", " line 11", " line 12"}},
        {"an inserted line gives an added line between context", "a\nb\n", "a\nnew\nb\n",
         {"@@ -1,2 +1,3 @@", " a", "+new", " b"}},
        {"a lone CR stays part of its line", "a\rb\n", "a\rc\n", {"@@ -1,1 +1,1 @@", "-a\rb", "+a\rc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(rendered(unifiedDiff(c.before, c.after)), c.expected);
    }
}

TEST(UnifiedDiffTest, KindsAndRenderedForms)
{
    const QList<DiffLine> lines = unifiedDiff(QStringLiteral("keep\nold\n"), QStringLiteral("keep\nnew\n"));
    const QList<DiffLine> expected {{DiffKind::hunk, "@@ -1,2 +1,2 @@"},
                                    {DiffKind::context, "keep"},
                                    {DiffKind::removed, "old"},
                                    {DiffKind::added, "new"}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ((DiffLine {DiffKind::cut, "… 3 more lines"}).rendered(), QStringLiteral("… 3 more lines"));
}

TEST(UnifiedDiffTest, LongDiffsAreCutAt400LinesWithACountOfTheRest)
{
    // 500 added lines and one hunk line: 501 lines, of which 101 are left out.
    const QList<DiffLine> lines = unifiedDiff(QString(), numberedLines(500));
    ASSERT_EQ(lines.size(), 401);
    EXPECT_EQ(lines[0].text, QStringLiteral("@@ -0,0 +1,500 @@"));
    EXPECT_EQ(lines[399].rendered(), QStringLiteral("+line 399"));
    EXPECT_EQ(lines[400].kind, DiffKind::cut);
    EXPECT_EQ(lines[400].text, QStringLiteral("\u2026 101 more lines"));
}

TEST(UnifiedDiffTest, LargeMiddlesFallBackToRemovedThenAdded)
{
    // 1500 × 1500 differing lines exceed the table's bound: all old lines go first, then all new ones,
    // and the common prefix and suffix stay context.
    QString before = QStringLiteral("head\n"), after = QStringLiteral("head\n");
    for (int i = 0; i < 1500; ++i) {
        before += QStringLiteral("old %1\n").arg(i);
        after += QStringLiteral("new %1\n").arg(i);
    }
    before += QStringLiteral("tail\n");
    after += QStringLiteral("tail\n");
    const QList<DiffLine> lines = unifiedDiff(before, after);
    ASSERT_EQ(lines.size(), 401);
    EXPECT_EQ(lines[0].text, QStringLiteral("@@ -1,1502 +1,1502 @@"));
    EXPECT_EQ(lines[1].rendered(), QStringLiteral(" head"));
    EXPECT_EQ(lines[2].rendered(), QStringLiteral("-old 0"));
    EXPECT_EQ(lines[399].rendered(), QStringLiteral("-old 397"));
    // 1 hunk + 1 + 3000 + 1 lines in all.
    EXPECT_EQ(lines[400].text, QStringLiteral("\u2026 2603 more lines"));
}
