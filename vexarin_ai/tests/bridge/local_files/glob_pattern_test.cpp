#include "vexarin_ai/bridge/local_files/glob_pattern.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace lumaroq;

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
    // A backtracking matcher takes exponential time on stars that each can take any share of the text.
    const QString pattern = QString("*a").repeated(30) + QString("**a").repeated(30) + "b";
    const QString text = QString("a").repeated(5000);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(GlobPattern(pattern).matches(text));
    EXPECT_TRUE(GlobPattern(pattern).matches(text + "b"));
    EXPECT_LT(timer.elapsed(), 2000);
}
