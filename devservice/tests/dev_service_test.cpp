#include "devservice/dev_service.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
                                            {devservice::sseEvent("delta", "line1\nline2"), 150ms},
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
    EXPECT_LT(chunks.front().second - started, 100ms) << "the first piece is not held back";
    EXPECT_GE(chunks.back().second - started, 140ms);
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
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!service.requests().at(0).clientWentAway && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(service.requests().at(0).clientWentAway);
}

TEST(DevServiceTest, StopsWhileAStreamIsPaused)
{
    DevService service;
    ASSERT_TRUE(service.start());
    service.queue("GET", "/api/slow", ScriptedResponse::stream({{"a"}, {"b", 60s}}));
    std::thread reader([port = service.port()] {
        httplib::Client client("127.0.0.1", port);
        client.Get("/api/slow", [](const char *, size_t) { return true; });
    });
    std::this_thread::sleep_for(100ms);
    const auto started = std::chrono::steady_clock::now();
    service.stop();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}
