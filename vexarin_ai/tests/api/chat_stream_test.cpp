#include "vexarin_ai/api/chat_stream.h"

#include "devservice/dev_service.h"
#include "testing/async_test.h"
#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/api/sse_parser.h"
#include "vexarin_ai/tests/api/hang_up_server.h"
#include "vexarin_ai/tests/support/all_answered.h"
#include "vexarin_ai/tests/support/manual_timers.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace lumaroq;
using namespace std::chrono_literals;
using devservice::Piece;
using devservice::ScriptedResponse;
using devservice::sseEvent;
using lumaroq::test::await;

namespace {

class Credentials : public VexarinCredentialSource {
public:
    VexarinCredentialPtr current;
    std::vector<VexarinCredentialPtr> rejected;
    VexarinCredentialPtr credential() const override { return current; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr c) override
    {
        rejected.push_back(c);
        if (current == c)
            current = nullptr;
        co_return;
    }
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr old, VexarinCredentialPtr fresh) override
    {
        if (current == old)
            current = fresh;
        co_return;
    }
};

VexarinCredentialPtr token(const char *t)
{
    return makeVexarinCredential({QString::fromLatin1(t), QStringLiteral("acct"), QStringLiteral("r"), {}});
}

// A readable trace of what a stream delivered.
QString describe(const ChatEvent &event)
{
    return std::visit(
        [](const auto &e) -> QString {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ChatTaskEvent>)
                return "task:" + e.taskId;
            else if constexpr (std::is_same_v<T, ChatDeltaEvent>)
                return "delta:" + e.text;
            else if constexpr (std::is_same_v<T, ChatPendingEvent>)
                return "pending:" + e.taskId;
            else if constexpr (std::is_same_v<T, ChatReceiptEvent>)
                return "receipt:" + QString::number(e.receipt.steps);
            else if constexpr (std::is_same_v<T, ChatErrorEvent>)
                return "error:" + e.code;
            else if constexpr (std::is_same_v<T, ChatMessageEvent>)
                return "message:" + e.message.content;
            else
                return "done";
        },
        event);
}

// Reads up to `limit` events into `out`, then drops the stream.
QCoro::Task<> collect(ChatStream stream, std::shared_ptr<QStringList> out, int limit = 1000)
{
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        out->append(describe(*it));
        if (out->size() >= limit)
            co_return;
        co_await ++it;
    }
}

// What a stream delivered until it ended, and how it ended.
struct Reading {
    QStringList events;
    std::optional<VexarinApiException> failure;
    bool ended = false;
};

QCoro::Task<> readInto(ChatStream stream, std::shared_ptr<Reading> reading)
{
    try {
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            reading->events.append(describe(*it));
            co_await ++it;
        }
    } catch (const VexarinApiException &e) {
        reading->failure = e;
    }
    reading->ended = true;
}

// Holds a server's thread until the test opens it; the wait's own limit only keeps a failed test from
// holding the server forever.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, 60s, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

struct ChatStreamTest : ::testing::Test {
    devservice::DevService service;
    QNetworkAccessManager http;
    Credentials source;
    int refreshes = 0;
    int prompts = 0;
    std::unique_ptr<VexarinApiClient> client;
    TermsGate terms {[this](AssistantTermsRequired) -> QCoro::Task<bool> {
        ++prompts;
        source.current = token("after-terms");
        co_return true;
    }};
    const std::string path = "/api/assistant/conversations/c1/messages";

    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        source.current = token("t1");
        client = std::make_unique<VexarinApiClient>(
            QString::fromStdString(service.baseUrl() + "/api"), source, httpTransport(http),
            VexarinClientOptions {.language = [] { return std::optional<QString>(QStringLiteral("et")); },
                                  .refresh = [this](VexarinCredentialPtr) -> QCoro::Task<VexarinCredentialPtr> {
                                      ++refreshes;
                                      co_return token("t2");
                                  }});
    }

    ChatStream open(AbortSignal abort = {}, ChatStreamOptions options = {})
    {
        Json body = Json::object();
        body["content"] = "Hello";
        return openChatStream(client.get(), &http, &terms, QStringLiteral("/assistant/conversations/c1/messages"),
                              body, abort, options);
    }

    QStringList read(ChatStream stream, int limit = 1000)
    {
        auto out = std::make_shared<QStringList>();
        await(collect(std::move(stream), out, limit));
        return *out;
    }
};

const QStringList fullTurn {"task:t-9", "delta:Hé", "delta:llo", "receipt:2", "message:Héllo", "done"};

std::string fullTurnBody()
{
    return sseEvent("task", R"({"task_id":"t-9","message_id":"m-1"})") + ": keep-alive\r\n\r\n"
        + "event: delta\r\ndata: {\"text\":\"H\xc3\xa9\"}\r\n\r\n" + sseEvent("delta", R"({"text":"llo"})")
        + sseEvent("unknown", "{}") + sseEvent("receipt", R"({"steps":2})")
        + sseEvent("message", "{\"message\":{\"content\":\"H\xc3\xa9llo\"}}") + "event: done\ndata: {}";
}

} // namespace

TEST_F(ChatStreamTest, DeliversEventsWhateverTheChunkBoundaries)
{
    const std::string body = fullTurnBody();
    // Whole, then cut one byte at a time (inside CR LF pairs and inside "é"), then in uneven pieces.
    std::vector<std::vector<Piece>> scripts {{{body}}};
    std::vector<Piece> bytes;
    for (char c : body)
        bytes.push_back({std::string(1, c)});
    scripts.push_back(bytes);
    std::vector<Piece> uneven;
    for (size_t i = 0; i < body.size(); i += 7)
        uneven.push_back({body.substr(i, 7), i % 5 == 0 ? 2ms : 0ms});
    scripts.push_back(uneven);

    for (const auto &script : scripts) {
        service.queue("POST", path, ScriptedResponse::stream(script));
        EXPECT_EQ(read(open()), fullTurn);
    }

    const auto sent = service.requests().at(0);
    EXPECT_EQ(sent.target, "/api/assistant/conversations/c1/messages");
    EXPECT_EQ(sent.body, R"({"content":"Hello"})");
    EXPECT_EQ(sent.header("Accept"), "text/event-stream");
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent.header("Accept-Language"), "et");
    EXPECT_EQ(sent.header("Authorization"), "Bearer t1");
    EXPECT_FALSE(sent.hasHeader("Cookie"));
}

TEST_F(ChatStreamTest, DataSpreadOverLinesOfAnyEndArrivesIntact)
{
    // JSON may break its lines anywhere between tokens, with any line end.
    service.queue("POST", path,
                  ScriptedResponse::stream({{sseEvent("delta", "{\"text\":\r\n\"a\\r\\nb\",\r\"x\":1}")},
                                            {sseEvent("message", "{\"message\":\r{\"content\":\n\"c\"}}")},
                                            {sseEvent("done", "{}")}}));
    EXPECT_EQ(read(open()), (QStringList {"delta:a\r\nb", "message:c", "done"}));
}

TEST_F(ChatStreamTest, SendsNothingUntilRead)
{
    service.queue("POST", path, ScriptedResponse::stream({{sseEvent("done", "{}")}}));
    auto stream = open();
    // Whatever the stream handed to the network meanwhile has reached the stand-in and been answered.
    EXPECT_TRUE(test::settleEvents());
    EXPECT_TRUE(test::spinUntil([&] { return test::allAnswered(http); }, 20s));
    EXPECT_EQ(service.requestCount(), 0u) << "sent before the stream was read";
    EXPECT_EQ(read(std::move(stream)), QStringList {"done"});
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(ChatStreamTest, RefreshesOnceThenRejects)
{
    const char *unauthorized = R"({"error":{"code":"unauthenticated","message":"Unauthenticated."}})";
    service.queue("POST", path, ScriptedResponse::json(401, unauthorized));
    service.queue("POST", path, ScriptedResponse::stream({{sseEvent("done", "{}")}}));
    EXPECT_EQ(read(open()), QStringList {"done"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(service.requests().at(1).header("Authorization"), "Bearer t2");

    service.clearRequests();
    service.queue("POST", path, ScriptedResponse::json(401, unauthorized));
    service.queue("POST", path, ScriptedResponse::json(401, unauthorized));
    try {
        read(open());
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 401);
        EXPECT_EQ(e.code, "unauthenticated");
        EXPECT_EQ(e.method, "POST");
    }
    EXPECT_EQ(refreshes, 2);
    ASSERT_EQ(source.rejected.size(), 1u);
    EXPECT_EQ(source.rejected[0]->accessToken, "t2") << "the refreshed credential is the one rejected";
    EXPECT_EQ(service.requestCount(), 2u);
}

TEST_F(ChatStreamTest, RetriesOnceAfterTheTermsAreAccepted)
{
    const char *termsRequired = R"({"error":{"code":"terms_required","message":"Accept the terms","continue_token":"ct"}})";
    service.queue("POST", path, ScriptedResponse::json(409, termsRequired));
    service.queue("POST", path, ScriptedResponse::stream({{sseEvent("delta", R"({"text":"ok"})")}}));
    EXPECT_EQ(read(open()), QStringList {"delta:ok"});
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(service.requests().at(1).header("Authorization"), "Bearer after-terms");

    service.queue("POST", path, ScriptedResponse::json(409, termsRequired));
    service.queue("POST", path, ScriptedResponse::json(409, termsRequired));
    try {
        read(open());
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.statusCode, 409);
        EXPECT_EQ(e.code, "terms_required");
    }
    EXPECT_EQ(prompts, 2) << "one prompt per stream";
}

TEST_F(ChatStreamTest, BoundsOnlyTheWaitForTheHead)
{
    // Each answer waits for a gate that the test opens, before its head or after its first event, and the
    // limit runs on a clock the test moves or, where named, on the stream's own: the test alone says what
    // comes before what. The request's content names its gate.
    const auto gates = std::make_shared<const std::map<std::string, std::shared_ptr<Gate>>>(
        std::map<std::string, std::shared_ptr<Gate>> {{"held head", std::make_shared<Gate>()},
                                                      {"held head, own timer", std::make_shared<Gate>()},
                                                      {"quick head", std::make_shared<Gate>()}});
    devservice::DevService held;
    held.route("POST", path, [gates](const httplib::Request &request, httplib::Response &response) {
        const std::string content = Json::parse(request.body).value("content", "");
        const std::shared_ptr<Gate> gate = gates->at(content);
        if (content != "quick head") {
            gate->pass();
            response.set_content(sseEvent("done", "{}"), "text/event-stream");
            return;
        }
        response.set_chunked_content_provider("text/event-stream", [gate](size_t, httplib::DataSink &sink) {
            const std::string delta = sseEvent("delta", R"({"text":"x"})");
            sink.write(delta.data(), delta.size());
            gate->pass();
            std::string after;
            for (int i = 0; i < 9; ++i)
                after += delta;
            after += sseEvent("done", "{}");
            sink.write(after.data(), after.size());
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(held.start());
    VexarinApiClient heldClient(QString::fromStdString(held.baseUrl() + "/api"), source, httpTransport(http));
    test::ManualTimers timers;
    const auto openHeld = [&](const char *content, ChatStreamOptions options) {
        Json body = Json::object();
        body["content"] = content;
        return openChatStream(&heldClient, &http, &terms, QStringLiteral("/assistant/conversations/c1/messages"), body,
                              {}, options);
    };
    const auto expectTimeout = [](const Reading &reading) {
        EXPECT_TRUE(reading.events.isEmpty());
        ASSERT_TRUE(reading.failure);
        EXPECT_EQ(reading.failure->failure, VexarinApiFailure::timeout);
        EXPECT_FALSE(reading.failure->statusCode.has_value());
    };
    // Every reading is awaited to its end, failed checks or not: it refers to this test's objects.
    {
        SCOPED_TRACE("a head that does not come in time");
        const auto reading = std::make_shared<Reading>();
        auto reader = readInto(openHeld("held head", {.headTimeout = 800ms, .startTimer = timers.start()}), reading);
        EXPECT_TRUE(test::spinUntil([&] { return held.requestCount() == 1 && !timers.running().empty(); }, 20s))
            << "the request is at the service, held, and the head's limit runs";
        EXPECT_EQ(timers.running(), std::vector {800ms});
        timers.advance(799ms);
        EXPECT_TRUE(test::settleEvents());
        EXPECT_FALSE(reading->ended) << "not before the limit";
        timers.advance(1ms);
        EXPECT_TRUE(test::spinUntil([&] { return reading->ended; }, 20s)) << "ended while the head is still held";
        gates->at("held head")->open();
        test::await(std::move(reader));
        expectTimeout(*reading);
    }
    {
        SCOPED_TRACE("the same on the stream's own timer");
        const auto reading = std::make_shared<Reading>();
        auto reader = readInto(openHeld("held head, own timer", {.headTimeout = 50ms}), reading);
        EXPECT_TRUE(test::spinUntil([&] { return reading->ended; }, 20s)) << "ended while the head is still held";
        gates->at("held head, own timer")->open();
        test::await(std::move(reader));
        expectTimeout(*reading);
    }
    {
        SCOPED_TRACE("a quick head, then a body that takes far longer than the limit");
        const auto reading = std::make_shared<Reading>();
        auto reader = readInto(openHeld("quick head", {.headTimeout = 800ms, .startTimer = timers.start()}), reading);
        EXPECT_TRUE(test::spinUntil([&] { return reading->events.size() == 1 || reading->ended; }, 20s));
        timers.advance(1h);
        EXPECT_TRUE(test::settleEvents());
        EXPECT_FALSE(reading->ended) << "the body's wait is not bounded";
        gates->at("quick head")->open();
        test::await(std::move(reader));
        EXPECT_FALSE(reading->failure) << reading->failure->causeText.toStdString();
        QStringList expected(10, QStringLiteral("delta:x"));
        expected.append(QStringLiteral("done"));
        EXPECT_EQ(reading->events, expected);
    }
    // Else the held stand-in's stop waits out the idle connection that the client keeps to it.
    http.clearConnectionCache();
}

TEST_F(ChatStreamTest, AbortEndsTheRequestAtAnyStage)
{
    const AbortSignal before = AbortSignal::create();
    before.abort();
    EXPECT_THROW(read(open(before)), VexarinApiException);
    EXPECT_EQ(service.requestCount(), 0u);

    std::vector<Piece> pieces {{sseEvent("delta", R"({"text":"a"})")}};
    for (int i = 0; i < 40; ++i)
        pieces.push_back({sseEvent("delta", R"({"text":"b"})"), 50ms});
    service.queue("POST", path, ScriptedResponse::stream(pieces));
    const AbortSignal during = AbortSignal::create();
    auto out = std::make_shared<QStringList>();
    auto reading = collect(open(during), out);
    ASSERT_TRUE(test::spinUntil([&] { return out->size() >= 2; }));
    const qsizetype beforeAbort = out->size();
    during.abort();
    try {
        await(std::move(reading));
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
    }
    EXPECT_EQ(out->size(), beforeAbort) << "the events until the abort stand, no more";
    EXPECT_TRUE(test::spinUntil([&] { return service.requests().back().clientWentAway; }));
}

TEST_F(ChatStreamTest, AReaderThatStopsClosesTheBody)
{
    std::vector<Piece> pieces;
    for (int i = 0; i < 60; ++i)
        pieces.push_back({sseEvent("delta", "{\"text\":\"" + std::to_string(i) + "\"}"), 20ms});
    service.queue("POST", path, ScriptedResponse::stream(pieces));
    EXPECT_EQ(read(open(), 3), (QStringList {"delta:0", "delta:1", "delta:2"}));
    EXPECT_TRUE(test::spinUntil([&] { return service.requests().back().clientWentAway; }));
}

TEST_F(ChatStreamTest, RefusesABodyThatIsNotUtf8)
{
    service.queue("POST", path, ScriptedResponse::stream({{sseEvent("delta", R"({"text":"ok"})")}, {"data: \xff\xfe\n\n"}}));
    auto out = std::make_shared<QStringList>();
    EXPECT_THROW(await(collect(open(), out)), SseDecodeError);
    EXPECT_EQ(*out, QStringList {"delta:ok"});
}

TEST_F(ChatStreamTest, ALineOrEventPastTheLimitFailsAsAnInvalidResponseAndClosesTheBody)
{
    // Limits of 1,000 code units; the rest of each body, after a pause, is never read.
    const std::string tooLongLine = "data: {\"text\":\"" + std::string(1000, 'x') + "\"}\n\n";
    std::string tooLongEvent = "event: delta\n";
    for (int i = 0; i < 20; ++i)
        tooLongEvent += "data: " + std::string(60, ' ') + "\n";
    tooLongEvent += "data: {}\n\n";
    struct Case { const char *why; std::vector<Piece> body; };
    const Case cases[] = {
        {"one line", {{tooLongLine.substr(0, 600)}, {tooLongLine.substr(600), 20ms}}},
        {"an event of short lines", {{tooLongEvent}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<Piece> pieces {{sseEvent("delta", R"({"text":"a"})")}};
        pieces.insert(pieces.end(), c.body.begin(), c.body.end());
        for (int i = 0; i < 10; ++i)
            pieces.push_back({sseEvent("delta", R"({"text":"late"})"), 100ms});
        auto response = ScriptedResponse::stream(pieces);
        auto sent = std::make_shared<std::atomic<int>>(-1);
        response.onReaderGone = [sent](size_t n) { *sent = int(n); };
        service.queue("POST", path, response);

        auto out = std::make_shared<QStringList>();
        try {
            await(collect(open({}, {.maxEventLength = 1000}), out));
            ADD_FAILURE() << "no failure";
        } catch (const VexarinApiException &e) {
            EXPECT_EQ(e.failure, VexarinApiFailure::invalidResponse);
            EXPECT_EQ(e.statusCode, 200);
            EXPECT_EQ(e.method, "POST");
            EXPECT_EQ(e.uri.path(), "/api/assistant/conversations/c1/messages");
        }
        EXPECT_EQ(*out, QStringList {"delta:a"}) << "what came before stands";
        EXPECT_TRUE(test::spinUntil([&] { return *sent >= 0; }, 20s)) << "the body is closed";
        EXPECT_LT(*sent, int(pieces.size()) - 1) << "the rest of the body was never read";
    }
}

TEST_F(ChatStreamTest, TheDefaultLimitLetsAnEventAtItArriveWhole)
{
    // A line of exactly the limit passes, as its event does; one code unit more ends the stream.
    const qsizetype limit = SseParser::defaultMaxLength;
    const std::string framing = "data: {\"text\":\"\"}";
    const std::string text(size_t(limit) - framing.size(), 'x');
    service.queue("POST", path,
                  ScriptedResponse::stream({{"event: delta\ndata: {\"text\":\"" + text + "\"}\n\n"},
                                            {sseEvent("done", "{}")}}));
    auto stream = open();
    const auto received = [&]() -> QCoro::Task<qsizetype> {
        auto it = co_await stream.begin();
        const qsizetype size = std::get<ChatDeltaEvent>(*it).text.size();
        co_await ++it;
        EXPECT_TRUE(std::holds_alternative<ChatDoneEvent>(*it));
        co_return size;
    };
    EXPECT_EQ(await(received()), qsizetype(text.size()));

    service.queue("POST", path,
                  ScriptedResponse::stream({{"event: delta\ndata: {\"text\":\"" + text + "x\"}\n\n"},
                                            {sseEvent("done", "{}")}}));
    try {
        read(open());
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::invalidResponse);
    }
}

TEST_F(ChatStreamTest, ABurstIsReadWithATurnOfTheEventLoopBetweenItsChunks)
{
    // Chunks of 1 KiB hold at most 32 of these events; the body comes at once.
    const std::string event = sseEvent("delta", R"({"text":"x"})");
    const int perChunk = 1024 / int(event.size()) + 1;
    ASSERT_EQ(perChunk, 32);
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += event;
    service.queue("POST", path, ScriptedResponse::stream({{body}}));

    int turns = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    std::vector<int> turnAt;
    auto stream = open({}, {.readBufferSize = 1024});
    const auto reading = [&]() -> QCoro::Task<> {
        auto it = co_await stream.begin();
        // A busy chat: meanwhile the rest of the body comes in and waits in the reply.
        std::this_thread::sleep_for(300ms);
        while (it != stream.end()) {
            turnAt.push_back(turns);
            co_await ++it;
        }
    };
    await(reading());
    ASSERT_EQ(turnAt.size(), 2000u);
    int longest = 0;
    for (size_t i = 0, run = 0; i < turnAt.size(); ++i) {
        run = i > 0 && turnAt[i] == turnAt[i - 1] ? run + 1 : 1;
        longest = std::max(longest, int(run));
    }
    // A turn can fall just after the chunk that follows it began.
    EXPECT_LE(longest, 2 * perChunk) << "events handed over without a turn of the event loop";
}

TEST_F(ChatStreamTest, FailsOfflineWithoutAService)
{
    service.stop();
    QNetworkAccessManager fresh;
    Json body = Json::object();
    try {
        auto out = std::make_shared<QStringList>();
        await(collect(openChatStream(client.get(), &fresh, &terms, QStringLiteral("/assistant/messages/m/regenerate"),
                                     body, {}),
                      out));
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
        EXPECT_EQ(e.method, "POST");
        EXPECT_TRUE(e.fieldErrors.isEmpty());
    }
}

TEST_F(ChatStreamTest, SendsOnceWhenTheConnectionHangsUpBeforeTheHead)
{
    // The service may have taken the message already: sending it again would be a second message
    // and a second charge.
    test::HangUpServer server;
    ASSERT_TRUE(server.listening());
    VexarinApiClient hungUp(server.baseUrl() + "/api", source, httpTransport(http));
    Json body = Json::object();
    body["content"] = "Hello";
    try {
        auto out = std::make_shared<QStringList>();
        await(collect(openChatStream(&hungUp, &http, &terms, QStringLiteral("/assistant/conversations/c1/messages"),
                                     body, {}),
                      out));
        ADD_FAILURE() << "no failure";
    } catch (const VexarinApiException &e) {
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
        EXPECT_FALSE(e.statusCode.has_value());
    }
    EXPECT_EQ(server.requests(), QList<QByteArray> {"POST /api/assistant/conversations/c1/messages"});
}
