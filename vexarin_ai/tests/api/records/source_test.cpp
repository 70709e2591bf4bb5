#include "vexarin_ai/api/records/source.h"

#include "vexarin_ai/tests/support/record_test_printers.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(SourceTest, TitleAndSiteFallBack)
{
    struct Case { const char *why; const char *json; const char *title; const char *url; const char *site; };
    const Case cases[] = {
        {"everything given, trimmed", R"({"title": " Docs ", "url": " https://a.example/x ", "site": " A "})",
         "Docs", "https://a.example/x", "A"},
        {"no site: the url's host", R"({"title": "Docs", "url": "https://a.example/x"})",
         "Docs", "https://a.example/x", "a.example"},
        {"neither title nor site: both the host", R"({"url": "https://a.example/x"})",
         "a.example", "https://a.example/x", "a.example"},
        {"a relative url has no host", R"({"url": "docs/page.html"})", "", "docs/page.html", ""},
        {"blank title and site fall back", R"({"title": "  ", "site": "", "url": "http://b.example"})",
         "b.example", "http://b.example", "b.example"},
        {"a url that is no URI is its own site", R"({"url": "http://[broken"})",
         "http://[broken", "http://[broken", "http://[broken"},
        {"nothing at all", "{}", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto s = Source::fromJson(Json::parse(c.json));
        EXPECT_EQ(s.title, QString::fromUtf8(c.title));
        EXPECT_EQ(s.url, QString::fromUtf8(c.url));
        EXPECT_EQ(s.site, QString::fromUtf8(c.site));
    }
}

TEST(SourceTest, NumberIsAWholeNumber)
{
    struct Case { const char *n; qint64 expected; };
    const Case cases[] = {{"3", 3}, {R"("3")", 3}, {"2.5", 3}, {R"("2.5")", 0}, {"null", 0}, {"true", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Source::fromJson(Json::parse(std::string(R"({"n": )") + c.n + "}")).n, c.expected);
    }
}

TEST(SourceTest, LinkOnlyForAbsoluteWebAddresses)
{
    struct Case { const char *url; bool linked; };
    const Case cases[] = {
        {"https://a.example/page?q=1", true},
        {"HTTPS://a.example", true},
        {"Http://a.example", true},
        {"ftp://a.example/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"a.example/page", false},
        {"https://", false},
        {"http://[broken", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const auto link = Source {.url = QString::fromUtf8(c.url)}.link();
        EXPECT_EQ(link.has_value(), c.linked);
        if (link) {
            EXPECT_EQ(link->host(), "a.example");
        }
    }
}

namespace {

QList<Source> numbered(std::initializer_list<std::pair<int, const char *>> items)
{
    QList<Source> out;
    for (const auto &[n, title] : items)
        out.append(Source {.n = n, .title = QString::fromUtf8(title)});
    return out;
}

QList<qint64> numbersOf(const QList<Source> &sources)
{
    QList<qint64> out;
    for (const auto &s : sources)
        out.append(s.n);
    return out;
}

} // namespace

TEST(SourceTest, MergeSources)
{
    const auto old = numbered({{1, "one"}, {4, "four"}});

    const auto merged = mergeSources(old, numbered({{4, "other four"}, {3, "first three"}, {3, "second three"}, {2, "two"}}));
    EXPECT_EQ(numbersOf(merged), (QList<qint64> {1, 2, 3, 4}));
    EXPECT_EQ(merged[2].title, "first three") << "a repeated new number keeps its first occurrence";
    EXPECT_EQ(merged[3].title, "four") << "a number already shown keeps its old source";

    const auto nothingNew = mergeSources(old, numbered({{4, "again"}, {1, "again"}}));
    EXPECT_TRUE(nothingNew.isSharedWith(old)) << "nothing new gives the old list itself";
    EXPECT_TRUE(mergeSources(old, {}).isSharedWith(old));

    EXPECT_EQ(numbersOf(mergeSources({}, numbered({{2, "b"}, {1, "a"}}))), (QList<qint64> {1, 2}));
}
