#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using devservice::DevService;
using devservice::Piece;
using devservice::ScriptedResponse;

TEST(DevServiceTest, AnswersScriptedResponsesInOrderAndRecordsRequests)
{
    DevService service;
    ASSERT_TRUE(service.start());
    ASSERT_GT(service.port(), 0);
    auto first = ScriptedResponse::json(201, R"({"n":1})");
    first.headers = {{"Retry-After", "3"}};
    service.queue("POST", "/api/things", first);
    service.queue("POST", "/api/things", ScriptedResponse::json(409, R"({"n":2})"));

    httplib::Client client("127.0.0.1", service.port());
    const httplib::Headers headers {{"Authorization", "Bearer t"}, {"X-Order", "a"}};
    auto r1 = client.Post("/api/things?x=%2E", headers, R"({"b":1,"a":2})", "application/json");
    auto r2 = client.Post("/api/things", R"({})", "application/json");
    auto r3 = client.Post("/api/things", R"({})", "application/json");
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_EQ(r1->status, 201);
    EXPECT_EQ(r1->body, R"({"n":1})");
    EXPECT_EQ(r1->get_header_value("Retry-After"), "3");
    EXPECT_EQ(r2->status, 409);
    EXPECT_EQ(r3->status, 404) << "the script is used up";
    EXPECT_NE(r3->body.find("not_found"), std::string::npos);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/things");
    EXPECT_EQ(requests[0].target, "/api/things?x=%2E");
    EXPECT_EQ(requests[0].body, R"({"b":1,"a":2})");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer t");
    EXPECT_TRUE(requests[0].hasHeader("X-ORDER"));
    EXPECT_FALSE(requests[1].hasHeader("Authorization"));
}

TEST(DevServiceTest, RoutesAnswerWhenNothingIsScripted)
{
    DevService service;
    service.route("GET", R"(/api/echo/([^/]+))", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(request.matches[1].str(), "text/plain");
    });
    ASSERT_TRUE(service.start());
    service.queue("GET", "/api/echo/b", ScriptedResponse::json(500, "{}"));
    httplib::Client client("127.0.0.1", service.port());
    EXPECT_EQ(client.Get("/api/echo/a")->body, "a");
    EXPECT_EQ(client.Get("/api/echo/b")->status, 500);
    EXPECT_EQ(client.Get("/api/echo/b")->body, "b");
}

TEST(DevServiceTest, StreamsPiecesAtTheirPace)
{
    DevService service;
    ASSERT_TRUE(service.start());
    service.queue("GET", "/api/stream",
                  ScriptedResponse::stream({{devservice::sseEvent("delta", "{\"t\":\"a\"}")},
                                            {devservice::sseEvent("delta", "line1\nline2"), 1000ms},
                                            {"event: done\ndata: {}\n\n", 0ms}}));
    httplib::Client client("127.0.0.1", service.port());
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> chunks;
    const auto started = std::chrono::steady_clock::now();
    auto result = client.Get("/api/stream", [&](const char *data, size_t size) {
        chunks.emplace_back(std::string(data, size), std::chrono::steady_clock::now());
        return true;
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/event-stream");
    std::string all;
    for (const auto &c : chunks)
        all += c.first;
    EXPECT_EQ(all, "event: delta\ndata: {\"t\":\"a\"}\n\nevent: delta\ndata: line1\ndata: line2\n\nevent: done\ndata: {}\n\n");
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_GE(chunks.back().second - started, 990ms) << "the pause is kept";

    // The first piece is not held back until the next: it arrives while the next is a minute away.
    service.queue("GET", "/api/held",
                  ScriptedResponse::stream({{devservice::sseEvent("delta", "{\"t\":\"a\"}")},
                                            {devservice::sseEvent("delta", "b"), 60s}}));
    client.set_read_timeout(20, 0);
    std::string first;
    client.Get("/api/held", [&](const char *data, size_t size) {
        first.assign(data, size);
        return false;
    });
    EXPECT_EQ(first, "event: delta\ndata: {\"t\":\"a\"}\n\n");
}

TEST(DevServiceTest, NoticesAReaderThatLeft)
{
    DevService service;
    ASSERT_TRUE(service.start());
    std::vector<Piece> pieces;
    for (int i = 0; i < 50; ++i)
        pieces.push_back({devservice::sseEvent("delta", std::string(2000, 'x')), 20ms});
    service.queue("GET", "/api/long", ScriptedResponse::stream(pieces));

    httplib::Client client("127.0.0.1", service.port());
    int received = 0;
    // The reader cancels after its third chunk.
    client.Get("/api/long", [&](const char *, size_t) { return ++received < 3; });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!service.requests().at(0).clientWentAway && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(service.requests().at(0).clientWentAway);
}

TEST(DevServiceTest, StopsWhileAStreamIsPaused)
{
    DevService service;
    ASSERT_TRUE(service.start());
    service.queue("GET", "/api/slow", ScriptedResponse::stream({{"a"}, {"b", 60s}}));
    std::atomic<bool> paused = false;
    std::thread reader([port = service.port(), &paused] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        client.Get("/api/slow", [&paused](const char *, size_t) {
            paused = true;
            return true;
        });
    });
    // Stopped once the stream is in its pause, after the first piece.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!paused && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(paused);
    const auto started = std::chrono::steady_clock::now();
    service.stop();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(DevServiceTest, AHeldAnswerWaitsForItsReleaseWhileOthersAreAnswered)
{
    DevService service;
    ASSERT_TRUE(service.start());
    auto hold = std::make_shared<devservice::AnswerHold>();
    auto held = ScriptedResponse::json(503, R"({"n":1})");
    held.hold = hold;
    service.queue("PATCH", "/api/things/1", held);
    std::atomic<int> status = 0;
    std::thread reader([port = service.port(), &status] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        const auto result = client.Patch("/api/things/1", "{}", "application/json");
        status = result ? result->status : -1;
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (service.requestCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(service.requestCount(), 1u);

    // The same route again, and another: both answered while the first waits.
    httplib::Client client("127.0.0.1", service.port());
    EXPECT_EQ(client.Patch("/api/things/1", "{}", "application/json")->status, 404) << "the script is used up";
    EXPECT_EQ(client.Get("/api/other")->status, 404);
    EXPECT_EQ(status, 0) << "still held";

    service.release(*hold);
    reader.join();
    EXPECT_EQ(status, 503);

    // A released hold holds nothing more.
    service.queue("PATCH", "/api/things/1", held);
    EXPECT_EQ(client.Patch("/api/things/1", "{}", "application/json")->status, 503);
}

TEST(DevServiceTest, AStreamStallsAtAHeldPieceUntilItsRelease)
{
    DevService service;
    ASSERT_TRUE(service.start());
    auto hold = std::make_shared<devservice::AnswerHold>();
    service.queue("GET", "/api/stalls", ScriptedResponse::stream({{"a"}, {"b"}, {"c", 0ms, hold}, {"d"}}));
    std::mutex mutex;
    std::string received;
    std::atomic<bool> ended = false;
    std::thread reader([port = service.port(), &mutex, &received, &ended] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        client.Get("/api/stalls", [&](const char *data, size_t size) {
            std::lock_guard guard(mutex);
            received.append(data, size);
            return true;
        });
        ended = true;
    });
    const auto arrived = [&] {
        std::lock_guard guard(mutex);
        return received;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (arrived() != "ab" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(arrived(), "ab") << "what comes before the held piece is sent, and nothing after it";
    EXPECT_FALSE(ended);

    service.release(*hold);
    reader.join();
    EXPECT_EQ(arrived(), "abcd");
}

TEST(DevServiceTest, StopsWhileAnAnswerIsHeld)
{
    DevService service;
    ASSERT_TRUE(service.start());
    auto held = ScriptedResponse::json(200, "{}");
    held.hold = std::make_shared<devservice::AnswerHold>();
    service.queue("GET", "/api/held", held);
    std::thread reader([port = service.port()] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        client.Get("/api/held");
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (service.requestCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(service.requestCount(), 1u);
    const auto started = std::chrono::steady_clock::now();
    service.stop();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(DevServiceTest, WritesEachLineOfTheDataAsItsOwnDataLine)
{
    struct Case { const char *why; const char *data; const char *wire; };
    const Case cases[] = {
        {"line feeds", "a\nb", "event: x\ndata: a\ndata: b\n\n"},
        {"carriage returns", "a\rb", "event: x\ndata: a\ndata: b\n\n"},
        {"both together end one line", "a\r\nb", "event: x\ndata: a\ndata: b\n\n"},
        {"all three mixed", "a\rb\r\nc\nd", "event: x\ndata: a\ndata: b\ndata: c\ndata: d\n\n"},
        {"an empty line in between", "a\r\rb", "event: x\ndata: a\ndata: \ndata: b\n\n"},
        {"a line end at the end", "a\r", "event: x\ndata: a\ndata: \n\n"},
        {"no data", "", "event: x\ndata: \n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(devservice::sseEvent("x", c.data), c.wire);
    }
}

namespace {

// The stand-in with its account and assistant endpoints and one account, Ada, plus any others.
struct Served {
    explicit Served(std::vector<devservice::AccountSeed> others = {})
    {
        devservice::AccountConfig config;
        config.accounts.push_back({.email = "ada@example.org", .password = "correct horse", .name = "Ada"});
        config.accounts.insert(config.accounts.end(), others.begin(), others.end());
        const auto accounts = devservice::installAccountRoutes(service, std::move(config));
        devservice::installAccountControlRoute(service, accounts);
        store = devservice::installAssistantRoutes(service);
        EXPECT_TRUE(service.start());
    }

    httplib::Result get(const std::string &path, const std::string &token)
    {
        httplib::Client client("127.0.0.1", service.port());
        return client.Get(path, httplib::Headers {{"Authorization", "Bearer " + token}});
    }
    httplib::Result post(const std::string &path, const std::string &body, const std::string &token = {})
    {
        httplib::Client client("127.0.0.1", service.port());
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return client.Post(path, headers, body, "application/json");
    }

    DevService service;
    std::shared_ptr<devservice::AssistantStore> store;
};

nlohmann::json dataOf(const httplib::Result &result)
{
    return result ? nlohmann::json::parse(result->body, nullptr, false)["data"] : nlohmann::json();
}

} // namespace

TEST(DevServiceTest, AcceptsOnlyAccessTokensItIssuedAndThatHaveNotExpired)
{
    Served s;
    const auto unknown = s.get("/api/assistant/me", "made-up");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 401);
    auto refusal = nlohmann::json::parse(unknown->body);
    EXPECT_EQ(refusal["error"]["code"], "unauthenticated") << "the service's own error body";
    EXPECT_TRUE(refusal["error"]["errors"].is_object());
    EXPECT_EQ(s.get("/api/assistant/me", "")->status, 401);

    const auto login = s.post("/api/vexarin/auth/login", R"({"email":"ada@example.org","password":"correct horse"})");
    ASSERT_TRUE(login);
    const std::string token = dataOf(login)["token"];
    const std::string refreshToken = dataOf(login)["refresh_token"];
    EXPECT_EQ(s.get("/api/assistant/me", token)->status, 200);

    s.service.expireAccessToken(token);
    EXPECT_EQ(s.get("/api/assistant/me", token)->status, 401);
    EXPECT_EQ(s.post("/api/vexarin/auth/password", "{}", token)->status, 401) << "the account endpoints agree";

    const auto refreshed = s.post("/api/vexarin/auth/refresh", R"({"refresh_token":")" + refreshToken + R"("})");
    const std::string fresh = dataOf(refreshed)["token"];
    EXPECT_EQ(s.get("/api/assistant/me", fresh)->status, 200);

    s.post("/api/vexarin/auth/logout", "{}", fresh);
    EXPECT_EQ(s.get("/api/assistant/me", fresh)->status, 401) << "a signed-out token is refused";

    // Tests may be given a token of their choosing, which then works like any other.
    s.service.issueAccessToken("ada@example.org", std::chrono::hours(1), "tok-1");
    EXPECT_EQ(s.get("/api/assistant/me", "tok-1")->status, 200);
    s.service.issueAccessToken("ada@example.org", std::chrono::seconds(0), "tok-0");
    EXPECT_EQ(s.get("/api/assistant/me", "tok-0")->status, 401) << "a token without a lifetime has expired";
}

TEST(DevServiceTest, TheSummaryNamesTheAccountTheTokenBelongsTo)
{
    Served s({{.email = "bo@example.org", .password = "another horse", .name = "Bo Berg"}});
    struct Case { const char *login; const char *name; const char *email; };
    const Case cases[] = {
        {R"({"email":"ada@example.org","password":"correct horse"})", "Ada", "ada@example.org"},
        {R"({"email":"Bo@Example.org","password":"another horse"})", "Bo Berg", "bo@example.org"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        const std::string token = dataOf(s.post("/api/vexarin/auth/login", c.login))["token"];
        const auto user = dataOf(s.get("/api/assistant/me", token))["user"];
        EXPECT_EQ(user["name"], c.name);
        EXPECT_EQ(user["email"], c.email);
    }

    // A token a test issued for an account the account routes do not know reads the seeded user.
    s.service.issueAccessToken("someone@example.org", std::chrono::hours(1), "tok-x");
    EXPECT_EQ(dataOf(s.get("/api/assistant/me", "tok-x"))["user"]["name"], "Ada Example");
}

TEST(DevServiceTest, ChangedTermsRefuseTheNextSummaryReadUntilTheirTokenAcceptsThem)
{
    Served s;
    const auto login = s.post("/api/vexarin/auth/login", R"({"email":"ada@example.org","password":"correct horse"})");
    const std::string token = dataOf(login)["token"];
    EXPECT_EQ(s.post("/api/dev/terms-changed", R"({"email":"nobody@example.org"})")->status, 404);
    ASSERT_EQ(s.post("/api/dev/terms-changed", R"({"email":"Ada@example.org"})")->status, 200);

    const auto refused = s.get("/api/assistant/me", token);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    const auto error = nlohmann::json::parse(refused->body)["error"];
    EXPECT_EQ(error["code"], "terms_required");
    const std::string continueToken = error.value("continue_token", "");
    EXPECT_FALSE(continueToken.empty());
    EXPECT_EQ(s.get("/api/assistant/me", token)->status, 200) << "only the next read is refused";

    const auto accepted = s.post("/api/vexarin/auth/accept-terms", R"({"continue_token":")" + continueToken + R"("})");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    const std::string fresh = dataOf(accepted).value("token", "");
    EXPECT_FALSE(fresh.empty()) << accepted->body;
    EXPECT_EQ(s.get("/api/assistant/me", fresh)->status, 200);
}

TEST(DevServiceTest, EndedSessionsRefuseTheAccountsTokensAndItsRefresh)
{
    Served s;
    const auto login = s.post("/api/vexarin/auth/login", R"({"email":"ada@example.org","password":"correct horse"})");
    const std::string token = dataOf(login)["token"];
    const std::string refresh = dataOf(login)["refresh_token"];
    ASSERT_EQ(s.get("/api/assistant/me", token)->status, 200);
    EXPECT_EQ(s.post("/api/dev/sessions-ended", R"({"email":"nobody@example.org"})")->status, 404);
    ASSERT_EQ(s.post("/api/dev/sessions-ended", R"({"email":"Ada@example.org"})")->status, 200);

    EXPECT_EQ(s.get("/api/assistant/me", token)->status, 401);
    EXPECT_EQ(s.post("/api/vexarin/auth/refresh", R"({"refresh_token":")" + refresh + R"("})")->status, 401);
    const auto again = s.post("/api/vexarin/auth/login", R"({"email":"ada@example.org","password":"correct horse"})");
    EXPECT_EQ(s.get("/api/assistant/me", dataOf(again)["token"])->status, 200) << "a new sign-in works";
}

TEST(DevServiceTest, DeviceEndpointsAcceptOnlyTheDevicesOwnToken)
{
    Served s;
    const std::string user = s.service.issueAccessToken("ada@example.org", std::chrono::hours(1));
    const auto paired = s.post("/api/assistant/devices", R"({"name":"PC"})", user);
    ASSERT_TRUE(paired);
    ASSERT_EQ(paired->status, 201);
    const std::string device = dataOf(paired)["token"];
    const std::string id = dataOf(paired)["device"]["id"];
    const std::string calls = "/api/assistant/devices/" + id + "/calls";

    EXPECT_EQ(s.get(calls, device)->status, 200);
    EXPECT_EQ(s.get(calls, "devtok-made-up")->status, 401);
    EXPECT_EQ(s.get(calls, user)->status, 401) << "the account's token is not the device's";
    EXPECT_EQ(s.get("/api/assistant/me", device)->status, 401) << "the device's token opens only the device link";
}

// The first page holds the pinned conversations, whatever their age: a list that shows only its
// first page after a refresh would otherwise lose a pinned one from a later page.
TEST(DevServiceTest, TheConversationListGivesThePinnedConversationsFirstAcrossItsPages)
{
    Served s;
    {
        std::lock_guard guard(s.service.stateMutex());
        s.store->conversations.clear();
        s.store->conversationPageSize = 2;
        for (int id = 1; id <= 6; ++id) {
            s.store->conversations.push_back({{"id", id}, {"title", "c" + std::to_string(id)}, {"project_id", nullptr},
                                              {"model", "auto"}, {"pinned", id == 1 || id == 3 || id == 6},
                                              {"archived", id == 6}, {"last_message_at", nullptr},
                                              {"messages", nlohmann::json::array()}});
        }
    }
    const std::string user = s.service.issueAccessToken("ada@example.org", std::chrono::hours(1));
    std::vector<int> listed;
    std::string cursor;
    for (int page = 0; page < 5; ++page) {
        const auto answered = s.get("/api/assistant/conversations" + (cursor.empty() ? "" : "?cursor=" + cursor), user);
        ASSERT_TRUE(answered && answered->status == 200);
        const nlohmann::json data = dataOf(answered);
        for (const auto &row : data["items"])
            listed.push_back(row["id"].get<int>());
        if (data["next_cursor"].is_null())
            break;
        cursor = data["next_cursor"];
    }
    EXPECT_EQ(listed, std::vector<int>({3, 1, 5, 4, 2}))
        << "pinned first, each part newest first; the archived one is not listed";
}

// A client reads no body after a 204 or a 304, whatever its length header says: bytes there would be taken for the
// head of the next answer on the connection.
TEST(DevServiceTest, AnAnswerThatCarriesNoBodyGoesWithoutOne)
{
    for (int status : {204, 304}) {
        SCOPED_TRACE(status);
        DevService service;
        ASSERT_TRUE(service.start());
        service.queue("GET", "/api/empty", ScriptedResponse::json(status, "{}"));
        service.queue("GET", "/api/next", ScriptedResponse::json(200, R"({"n":2})"));

        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(service.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        std::string received;
        // Reads on until `until` is in what came, or the deadline passes.
        const auto readUntil = [&](const std::string &until) {
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (received.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
                pollfd readable {fd, POLLIN, 0};
                if (::poll(&readable, 1, 100) <= 0)
                    continue;
                char chunk[4096];
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0)
                    return;
                received.append(chunk, static_cast<size_t>(n));
            }
        };
        const auto send = [&](const std::string &request) {
            ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        };
        // The second request goes once the first answer's head is in, as a client that reuses the connection sends it.
        send("GET /api/empty HTTP/1.1\r\nHost: stand-in\r\n\r\n");
        readUntil("\r\n\r\n");
        send("GET /api/next HTTP/1.1\r\nHost: stand-in\r\n\r\n");
        readUntil(R"({"n":2})");
        ::close(fd);

        const size_t headEnd = received.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << received;
        EXPECT_EQ(received.rfind("HTTP/1.1 " + std::to_string(status), 0), 0u) << received;
        EXPECT_EQ(received.compare(headEnd + 4, 12, "HTTP/1.1 200"), 0)
            << "the next answer follows the head at once:\n" << received;
    }
}

TEST(DevServiceTest, TakesItsPortAlone)
{
    DevService first;
    first.route("GET", "/api/who", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("first", "text/plain");
    });
    ASSERT_TRUE(first.start());
    const int port = first.port();

    // A second stand-in on the same port would otherwise share it and answer some of the first's requests.
    DevService second;
    second.route("GET", "/api/who", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("second", "text/plain");
    });
    EXPECT_FALSE(second.start("127.0.0.1", port));
    EXPECT_TRUE(second.portInUse());
    for (int i = 0; i < 20; ++i) {
        httplib::Client client("127.0.0.1", port);
        const auto response = client.Get("/api/who");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->body, "first");
    }

    // Once the first has stopped, the port is free again at once.
    first.stop();
    DevService again;
    EXPECT_TRUE(again.start("127.0.0.1", port));
    EXPECT_FALSE(again.portInUse());
}
