#include "vexarin_ai/api/sse_parser.h"

#include "devservice/dev_service.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

struct Parsed {
    std::vector<std::pair<QString, QString>> events;
    bool decodeError = false;
    bool tooLong = false;
};

// Feeds the body in chunks of `size` bytes (0: whole), then closes it.
Parsed parse(const QByteArray &body, qsizetype size, qsizetype maxLength = SseParser::defaultMaxLength)
{
    SseParser parser(maxLength);
    Parsed parsed;
    auto keep = [&](const std::vector<SseEvent> &events) {
        for (const auto &e : events)
            parsed.events.emplace_back(e.type, e.data);
    };
    try {
        if (size == 0) {
            keep(parser.addBytes(body));
        } else {
            for (qsizetype i = 0; i < body.size(); i += size)
                keep(parser.addBytes(QByteArrayView(body).sliced(i, std::min(size, body.size() - i))));
        }
        keep(parser.close());
    } catch (const SseDecodeError &) {
        parsed.decodeError = true;
    }
    parsed.tooLong = parser.tooLong();
    return parsed;
}

} // namespace

TEST(SseParserTest, CutsBodiesIntoEventsWhateverTheChunks)
{
    using Events = std::vector<std::pair<QString, QString>>;
    struct Case { const char *why; QByteArray body; Events expected; };
    const Case cases[] = {
        {"a typed event", "event: delta\ndata: {\"text\":\"Hi\"}\n\n", {{"delta", R"({"text":"Hi"})"}}},
        {"CR LF, CR and LF each end one line", "event: a\r\ndata: 1\r\n\r\nevent: b\rdata: 2\r\rdata: 3\n\n",
         {{"a", "1"}, {"b", "2"}, {"message", "3"}}},
        {"data lines joined; one space removed", "data: a\ndata:b\ndata:  c\n\n", {{"message", "a\nb\n c"}}},
        {"comments change nothing", ": keep-alive\nevent: x\n: again\ndata: 1\n\n", {{"x", "1"}}},
        {"an event without data is dropped", "event: done\n\nevent: done\ndata: {}\n\n", {{"done", "{}"}}},
        {"no event line means message; an empty one too", "data: 1\n\nevent:\ndata: 2\n\n", {{"message", "1"}, {"message", "2"}}},
        {"the last event arrives without an empty line", "event: delta\ndata: end", {{"delta", "end"}}},
        {"id, retry and unknown fields are ignored", "id: 7\nretry: 10\nfoo: bar\ndata\n\n", {{"message", ""}}},
        {"the type resets after each event", "event: a\ndata: 1\n\ndata: 2\n\n", {{"a", "1"}, {"message", "2"}}},
        {"multi-byte characters", "data: é€😀\n\n", {{"message", QString::fromUtf8("é€😀")}}},
        {"a field name without a colon", "data\ndata\n\n", {{"message", "\n"}}},
    };
    for (const auto &c : cases) {
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7)}) {
            SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(size));
            const auto parsed = parse(c.body, size);
            EXPECT_FALSE(parsed.decodeError);
            EXPECT_EQ(parsed.events, c.expected);
        }
    }
}

TEST(SseParserTest, RefusesMalformedUtf8)
{
    const QByteArray bad[] = {
        "data: \xff\n\n",
        "data: \xc3\x28\n\n",         // a lead byte without its continuation
        "data: \xe0\x80\x80\n\n",     // overlong
        "data: \xed\xa0\x80\n\n",     // a surrogate
        "data: \xf4\x90\x80\x80\n\n", // past U+10FFFF
        "data: \x80\n\n",             // a lone continuation byte
        "data: ok\xe2\x82",           // cut off at the end of the body
    };
    for (const auto &body : bad) {
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(4)}) {
            SCOPED_TRACE(body.toHex().toStdString() + ", chunks of " + std::to_string(size));
            EXPECT_TRUE(parse(body, size).decodeError);
        }
    }
}

TEST(SseParserTest, ALineOrAnEventPastTheLimitEndsTheBody)
{
    using Events = std::vector<std::pair<QString, QString>>;
    struct Case { const char *why; QByteArray body; Events expected; bool tooLong; };
    // Lines and data of 20 code units at most.
    const Case cases[] = {
        {"a line of 20 passes", "data: 12345678901234\n\n", {{"message", "12345678901234"}}, false},
        {"a line of 21 does not", "data: 123456789012345\n\n", {}, true},
        {"nor without its line end", "data: 123456789012345", {}, true},
        {"characters are counted, not bytes", QByteArray("data: ") + QString(14, QChar(0xE9)).toUtf8() + "\n\n",
         {{"message", QString(14, QChar(0xE9))}}, false},
        {"data of 20 over two lines passes", "data: 1234567890\ndata: 123456789\n\n",
         {{"message", "1234567890\n123456789"}}, false},
        {"data of 21 over two short lines does not", "data: 1234567890\ndata: 1234567890\n\n", {}, true},
        {"a comment is a line too", ": 12345678901234567890\n", {}, true},
        {"what came before stands, nothing after it", "data: 1\n\ndata: 123456789012345\n\ndata: 2\n\n",
         {{"message", "1"}}, true},
        {"limits are per event", "data: 1234567890\n\ndata: 1234567890\n\n",
         {{"message", "1234567890"}, {"message", "1234567890"}}, false},
    };
    for (const auto &c : cases) {
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(7)}) {
            SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(size));
            const auto parsed = parse(c.body, size, 20);
            EXPECT_EQ(parsed.events, c.expected);
            EXPECT_EQ(parsed.tooLong, c.tooLong);
            EXPECT_FALSE(parsed.decodeError);
        }
    }
}

TEST(SseParserTest, HandsOnEventsAsSoonAsAChunkCompletesThem)
{
    SseParser parser;
    EXPECT_TRUE(parser.addBytes("event: delta\ndata: a").empty());
    const auto events = parser.addBytes("\n\nevent: delta\r");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, "a");
    EXPECT_TRUE(parser.addBytes("\ndata: b\r").empty());
    EXPECT_EQ(parser.addBytes("\n\r\n").size(), 1u) << "CR LF split between chunks ends one line";
    EXPECT_TRUE(parser.close().empty());
}

TEST(SseParserTest, EventJson)
{
    struct Case { const char *data; std::optional<Json> expected; };
    const Case cases[] = {
        {"", Json::object()},
        {"  \n ", Json::object()},
        {"{\"a\": 1}", Json::parse(R"({"a": 1})")},
        {"[1]", Json::parse("[1]")},
        {"\"t\"", Json("t")},
        {"42", Json(42)},
        {"null", Json()},
        {" null ", Json()},
        {"word", std::nullopt},
        {"{\"a\":", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ((SseEvent {"message", QString::fromUtf8(c.data)}.json()), c.expected);
    }
    EXPECT_EQ((SseEvent {"delta", "abc"}.toString()), "SseEvent(delta, 3 chars)");
}

TEST(SseParserTest, DropsOneByteOrderMarkAtTheVeryStartOnly)
{
    using Events = std::vector<std::pair<QString, QString>>;
    struct Case { const char *why; QByteArray body; Events expected; };
    const Case cases[] = {
        {"a mark before the first field", "\xEF\xBB\xBF" "event: delta\ndata: 1\n\n", {{"delta", "1"}}},
        {"only one is dropped", "\xEF\xBB\xBF\xEF\xBB\xBF" "event: delta\ndata: 1\n\n", {{"message", "1"}}},
        {"a mark later in the stream stays", "data: a\n\n\xEF\xBB\xBF" "event: x\ndata: b\n\n",
         {{"message", "a"}, {"message", "b"}}},
        {"a mark inside data stays", "data: \xEF\xBB\xBF" "a\n\n", {{"message", QStringLiteral("\uFEFFa")}}},
        {"a body of just the mark", "\xEF\xBB\xBF", {}},
    };
    for (const auto &c : cases) {
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(4), qsizetype(5)}) {
            SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(size));
            const auto parsed = parse(c.body, size);
            EXPECT_FALSE(parsed.decodeError);
            EXPECT_EQ(parsed.events, c.expected);
        }
    }

    // An empty first chunk does not use up the start.
    SseParser parser;
    EXPECT_TRUE(parser.addBytes(QByteArrayView()).empty());
    const auto events = parser.addBytes("\xEF\xBB\xBF" "event: delta\ndata: 1\n\n");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "delta");
}

TEST(SseParserTest, ReadsTheStandInsEventsWhateverTheirDataLineEnds)
{
    struct Case { const char *why; const char *data; const char *expected; };
    const Case cases[] = {
        {"line feeds", "a\nb", "a\nb"},
        {"a carriage return", "a\rb", "a\nb"},
        {"CR LF", "a\r\nb", "a\nb"},
        {"all of them", "{\r\n\"k\":\r1\n}", "{\n\"k\":\n1\n}"},
        {"an empty line inside", "a\r\rb", "a\n\nb"},
    };
    for (const auto &c : cases) {
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
            SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(size));
            const auto parsed = parse(QByteArray::fromStdString(devservice::sseEvent("delta", c.data)), size);
            EXPECT_EQ(parsed.events, (std::vector<std::pair<QString, QString>> {{"delta", c.expected}}));
        }
    }
}
