#include "vexarin_ai/features/chat/answer/source_chips.h"

#include "vexarin_ai/tests/support/answer_test_support.h"
#include "testing/shown_text.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

using test::answerStyle;
using test::waitUntil;

QList<Source> numbered(int count)
{
    QList<Source> out;
    for (int n = 1; n <= count; ++n) {
        Source s;
        s.n = n;
        s.url = QStringLiteral("https://s%1.example/").arg(n);
        s.site = QStringLiteral("s%1.example").arg(n);
        s.title = QStringLiteral("Source %1").arg(n);
        out.append(s);
    }
    return out;
}

QStringList chipNames(const SourceChips &row)
{
    QStringList names;
    for (auto *b : row.findChildren<QAbstractButton *>())
        names.append(b->objectName());
    return names;
}

TEST(SourceChipsTest, SixShownUntilTheToggle)
{
    QList<QUrl> opened;
    SourceChips row(QStringLiteral("m1"), numbered(7), [&](const QUrl &u) { opened.append(u); }, QString(),
                    answerStyle(), AppStrings());
    row.resize(600, row.heightForWidth(600));
    EXPECT_EQ(row.objectName(), QStringLiteral("sources-m1"));
    QStringList names = chipNames(row);
    EXPECT_EQ(names.size(), 7);
    EXPECT_TRUE(names.contains(QStringLiteral("source-m1-6")));
    EXPECT_FALSE(names.contains(QStringLiteral("source-m1-7")));
    auto *toggle = row.findChild<QAbstractButton *>(QStringLiteral("sources-toggle-m1"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("+1 more"));
    toggle->click();
    EXPECT_TRUE(waitUntil([&] { return chipNames(row).contains(QStringLiteral("source-m1-7")); }));
    toggle = row.findChild<QAbstractButton *>(QStringLiteral("sources-toggle-m1"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Show less"));
    EXPECT_TRUE(row.expanded());

    auto *chip = row.findChild<QAbstractButton *>(QStringLiteral("source-m1-2"));
    EXPECT_EQ(chip->text(), QStringLiteral("2 \u00B7 s2.example"));
    EXPECT_EQ(test::shownToolTip(chip), QStringLiteral("Source 2"));
    chip->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://s2.example/"))});

    SourceChips six(QStringLiteral("m2"), numbered(6), {}, QString(), answerStyle(), AppStrings());
    EXPECT_EQ(chipNames(six).size(), 6);
    EXPECT_FALSE(six.findChild<QAbstractButton *>(QStringLiteral("sources-toggle-m2")));
}

TEST(SourceChipsTest, OrderedByFirstCitationAndUnlinkedChipsDoNothing)
{
    QList<Source> sources = numbered(3);
    sources[1].url = QStringLiteral("not a link");
    QList<QUrl> opened;
    SourceChips row(QStringLiteral("m"), sources, [&](const QUrl &u) { opened.append(u); },
                    QStringLiteral("First [3], then `[2]` in code, then [1]."), answerStyle(), AppStrings());
    EXPECT_EQ(chipNames(row), (QStringList{QStringLiteral("source-m-3"), QStringLiteral("source-m-1"),
                                           QStringLiteral("source-m-2")}));
    auto *unlinked = row.findChild<QAbstractButton *>(QStringLiteral("source-m-2"));
    EXPECT_EQ(test::shownToolTip(unlinked), QStringLiteral("Source 2"));
    unlinked->click();
    EXPECT_TRUE(opened.isEmpty());
    // Chips flow into more rows when the width is small.
    EXPECT_GT(row.heightForWidth(60), row.heightForWidth(600));
}

} // namespace
} // namespace lumaroq
