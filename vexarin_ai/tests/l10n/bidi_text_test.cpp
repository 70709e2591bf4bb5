#include "vexarin_ai/l10n/bidi_text.h"

#include "vexarin_ai/tests/l10n/painted_text.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

const QString kHello = QStringLiteral("مرحبا");

std::string dirName(std::optional<Qt::LayoutDirection> d)
{
    return !d ? "none" : *d == Qt::LeftToRight ? "left to right" : "right to left";
}

} // namespace

TEST(BidiTextTest, DirectionOfTheFirstStrongLetter)
{
    struct Case { const char *why; QString text; std::optional<Qt::LayoutDirection> expected; };
    const Case cases[] = {
        {"a command: the slash is neutral, the word decides", QStringLiteral("/task"), Qt::LeftToRight},
        {"Arabic", kHello, Qt::RightToLeft},
        {"digits are not letters", QStringLiteral("123 abc"), Qt::LeftToRight},
        {"Arabic after digits and punctuation", QStringLiteral("3! ") + kHello, Qt::RightToLeft},
        {"nothing strong", QStringLiteral("123 / 456"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"an isolated run says nothing about the text around it",
         QStringLiteral("\u2068") + kHello + QStringLiteral("\u2069 abc"), Qt::LeftToRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(dirName(textDirectionOf(c.text)), dirName(c.expected));
    }
    EXPECT_EQ(textDirectionOf(QStringLiteral("42"), Qt::RightToLeft), Qt::RightToLeft) << "the fallback";
}

TEST(BidiTextTest, MarksOnlyWhereTheyChangeWhatIsSeen)
{
    const QString fsi = QStringLiteral("\u2068"), lri = QStringLiteral("\u2066"), pdi = QStringLiteral("\u2069");
    struct Case { const char *why; QString made; QString expected; };
    const Case cases[] = {
        {"a left-to-right title in a left-to-right window stays as it is",
         ownDirection(QStringLiteral("/task"), Qt::LeftToRight), QStringLiteral("/task")},
        {"an Arabic title in a left-to-right window is isolated", ownDirection(kHello, Qt::LeftToRight),
         fsi + kHello + pdi},
        {"any title in a right-to-left window is", ownDirection(QStringLiteral("/task"), Qt::RightToLeft),
         fsi + QStringLiteral("/task") + pdi},
        {"a time in a left-to-right window stays", leftToRight(QStringLiteral("2 s"), Qt::LeftToRight),
         QStringLiteral("2 s")},
        {"a time in a right-to-left window is one unbroken left-to-right run",
         leftToRight(QStringLiteral("1 m 05 s"), Qt::RightToLeft),
         lri + QStringLiteral("1\u00a0m\u00a005\u00a0s") + pdi},
        {"isolating twice changes nothing",
         ownDirection(leftToRight(QStringLiteral("640 ms"), Qt::RightToLeft), Qt::RightToLeft),
         lri + QStringLiteral("640\u00a0ms") + pdi},
        {"a line of its own starts on the window's side", ownLine(QStringLiteral("€12.50"), Qt::RightToLeft),
         QStringLiteral("\u200f") + fsi + QStringLiteral("€12.50") + pdi},
        {"empty stays empty", ownLine(QString(), Qt::RightToLeft), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.made, c.expected);
    }
    EXPECT_FALSE(isIsolated(fsi + QStringLiteral("a") + pdi + QStringLiteral(" ") + fsi + QStringLiteral("b") + pdi))
        << "two runs side by side are not one";
}

// What a reader sees in a right-to-left label: the helpers keep a number before its unit and a command whole.
TEST(BidiTextTest, SeenInARightToLeftLine)
{
    struct Case { const char *why; QString text; const char *seen; const char *notSeen; };
    const Case cases[] = {
        {"a time after an Arabic sentence", kHello + u' ' + leftToRight(QStringLiteral("2 s"), Qt::RightToLeft),
         "2 s", "s 2"},
        {"milliseconds", kHello + u' ' + leftToRight(QStringLiteral("640 ms"), Qt::RightToLeft), "640 ms", "ms 640"},
        {"a negative amount keeps its sign in front",
         kHello + u' ' + leftToRight(QStringLiteral("-€0.50"), Qt::RightToLeft), "-€0.50", "€0.50-"},
        {"a command as a title", ownLine(QStringLiteral("/task"), Qt::RightToLeft), "/task", "task/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QLabel label(c.text);
        label.setLayoutDirection(Qt::RightToLeft);
        label.resize(400, 30);
        const QString seen = paintedBy(label).seenIn(QRectF(label.rect()));
        EXPECT_TRUE(seen.contains(QString::fromUtf8(c.seen))) << seen.toStdString();
        EXPECT_FALSE(seen.contains(QString::fromUtf8(c.notSeen))) << seen.toStdString();
    }
}

} // namespace lumaroq::test
