#include "vexarin_ai/bridge/local_files/glob_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <time.h>

using namespace lumaroq;

namespace {

// The processor time this thread has used, in seconds.
double threadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

TEST(GlobPatternTest, MatchesNamesAndFolders)
{
    struct Case {
        const char *pattern;
        const char *text;
        bool matches;
    };
    const Case cases[] = {
        {"*.txt", "notes.txt", true},
        {"*.txt", "notes.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "dir/notes.txt", false},
        {"?.md", "a.md", true},
        {"?.md", "ab.md", false},
        {"?", "/", false},
        {"src/*", "src/a.ts", true},
        {"src/*", "src/deep/a.ts", false},
        {"src/*", "other/src/a.ts", false},
        {"src/**/*.ts", "src/a.ts", true},
        {"src/**/*.ts", "src/x/y/a.ts", true},
        {"src/**/*.ts", "src/x/a.js", false},
        {"**/*.ts", "a.ts", true},
        {"**/*.ts", "x/y/a.ts", true},
        {"**/b", "ab", false},
        {"**/b", "a/b", true},
        {"a**", "a/b/c", true},
        {"a**z", "a/b/z", true},
        {"src\\*.c", "src/main.c", true},
        {"[ab].txt", "[ab].txt", true},
        {"[ab].txt", "a.txt", false},
        {"a+b(c).txt", "A+B(C).txt", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(GlobPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.matches);
    }
    EXPECT_FALSE(GlobPattern("*.txt").hasFolderPart());
    EXPECT_TRUE(GlobPattern("src\\*.txt").hasFolderPart());
}

TEST(GlobPatternTest, ACraftedPatternCannotHangTheMatch)
{
    // A backtracking matcher takes exponential time on stars that each can take any share of the text; one that
    // follows every star at once takes ten times as long for ten times the text, where a quadratic one would take a
    // hundred times.
    const GlobPattern pattern(QString("*a").repeated(30) + QString("**a").repeated(30) + "b");
    const QString small = QString("a").repeated(500);
    const QString large = QString("a").repeated(5000);
    EXPECT_FALSE(pattern.matches(large));
    EXPECT_TRUE(pattern.matches(large + "b"));
    // Measured in the thread's own processor time: on a busy machine a short match fits between two others' turns
    // where a long one waits through many, which would bend a comparison of wall-clock times. The best of three runs
    // keeps it steady.
    const auto best = [&pattern](const QString &text) {
        double fastest = 1e9;
        for (int run = 0; run < 3; ++run) {
            const double start = threadSeconds();
            (void)pattern.matches(text);
            fastest = std::min(fastest, threadSeconds() - start);
        }
        return fastest;
    };
    const double t1 = best(small);
    const double t10 = best(large);
    EXPECT_LT(t10, 50 * t1 + 0.01) << t10 * 1000 << " ms for 10 times the text of " << t1 * 1000 << " ms";
}
