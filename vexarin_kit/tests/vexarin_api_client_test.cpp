#include "vexarin_kit/api/vexarin_api_client.h"

#include "testing/async_test.h"
#include "vexarin_kit/tests/fake_transport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace std::chrono_literals;
using lumaroq::test::await;

namespace {

struct VexarinApiClientTest : ::testing::Test {
    FakeTransport transport;
    FakeCredentialSource source;
    int refreshCalls = 0;

    VexarinApiClient client(const QString &base = QStringLiteral("https://svc.example/api"),
                            VexarinClientOptions options = {})
    {
        return VexarinApiClient(base, source, transport.transport(), std::move(options));
    }

    // A refresh callback that answers with `next` after `delay`, or throws `failure` when given.
    VexarinRefreshCallback refreshTo(VexarinCredentialPtr next, std::chrono::milliseconds delay = 0ms,
                                     std::optional<VexarinApiException> failure = {})
    {
        return [this, next, delay, failure](VexarinCredentialPtr) -> QCoro::Task<VexarinCredentialPtr> {
            ++refreshCalls;
            if (delay.count() > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delay);
                co_await timer;
            }
            if (failure)
                throw *failure;
            co_return next;
        };
    }
};

VexarinApiException httpFailure(int status)
{
    return VexarinApiException::fromResponse({status, {}, {}}, QStringLiteral("POST"),
                                             QUrl(QStringLiteral("https://svc.example/api/auth/refresh")));
}

template<typename F>
VexarinApiException failureOf(F &&run)
{
    try {
        run();
    } catch (const VexarinApiException &e) {
        return e;
    }
    ADD_FAILURE() << "no VexarinApiException";
    return {};
}

} // namespace

TEST_F(VexarinApiClientTest, ResolvesPathsAgainstTheBase)
{
    FakeCredentialSource source;
    FakeTransport transport;
    const VexarinApiClient withSlash(QStringLiteral("https://svc.example/api/"), source, transport.transport());
    const VexarinApiClient withPort(QStringLiteral("https://svc.example:8443/api?x=1"), source, transport.transport());
    const VexarinApiClient plain(QStringLiteral("https://svc.example/api"), source, transport.transport());

    struct Case { const char *why; const VexarinApiClient *client; const char *path; VexarinQuery query; const char *expected; };
    const Case cases[] = {
        {"leading slash", &plain, "/assistant/me", {}, "https://svc.example/api/assistant/me"},
        {"base with a trailing slash", &withSlash, "/assistant/me", {}, "https://svc.example/api/assistant/me"},
        {"no leading slash", &plain, "assistant/me", {}, "https://svc.example/api/assistant/me"},
        {"explicit port kept, base query dropped", &withPort, "/x", {}, "https://svc.example:8443/api/x"},
        {"the path's own query is kept", &plain, "/x?a=1", {}, "https://svc.example/api/x?a=1"},
        {"fragment dropped", &plain, "/x#frag", {}, "https://svc.example/api/x"},
        {"absolute URL unchanged", &plain, "https://other.example/y?q=1", {}, "https://other.example/y?q=1"},
        {"protocol-relative takes the base scheme", &plain, "//other.example/y", {}, "https://other.example/y"},
        {"a null value leaves its key out", &plain, "/x",
         {{"a", QVariant()}, {"b", QStringLiteral("2")}}, "https://svc.example/api/x?b=2"},
        {"a list repeats the key", &plain, "/x",
         {{"id", QStringList {QStringLiteral("1"), QStringLiteral("2")}}}, "https://svc.example/api/x?id=1&id=2"},
        {"merged with the path's query, replacing its keys", &plain, "/x?a=1&b=2",
         {{"b", 3}, {"c", true}}, "https://svc.example/api/x?a=1&b=3&c=true"},
        {"values are encoded", &plain, "/x", {{"q", QStringLiteral("a&b=c d+é")}},
         "https://svc.example/api/x?q=a%26b%3Dc%20d%2B%C3%A9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.client->resolve(QString::fromUtf8(c.path), c.query).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(VexarinApiClientTest, TrustsOnlyTheBaseOrigin)
{
    FakeCredentialSource source;
    FakeTransport transport;
    const VexarinApiClient client(QStringLiteral("https://Svc.Example/api"), source, transport.transport());
    struct Case { const char *uri; bool trusted; };
    const Case cases[] = {
        {"https://svc.example/other", true},
        {"https://SVC.EXAMPLE:443/x", true},
        {"http://svc.example/x", false},
        {"https://svc.example:8443/x", false},
        {"https://evil.example/x", false},
        {"https://svc.example.evil.example/x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(client.isTrusted(QUrl(QString::fromUtf8(c.uri))), c.trusted);
    }
}

TEST_F(VexarinApiClientTest, RefusesBaseUrlsThatAreNotAbsoluteOrNotSafe)
{
    FakeCredentialSource source;
    FakeTransport transport;
    for (const char *bad : {"/api", "svc.example/api", "https:///api", "", "http://svc.example/api",
                            "http://192.168.1.4/api"}) {
        SCOPED_TRACE(bad);
        try {
            VexarinApiClient(QString::fromUtf8(bad), source, transport.transport());
            ADD_FAILURE() << "accepted";
        } catch (const VexarinArgumentError &e) {
            EXPECT_EQ(e.name(), "baseUrl");
        }
    }
    try {
        VexarinApiClient(QStringLiteral("svc/api"), source, transport.transport());
    } catch (const VexarinArgumentError &e) {
        EXPECT_STREQ(e.what(), "baseUrl: mutlak URL olmalı");
    }
    for (const char *loopback : {"http://127.0.0.1:8787/api", "http://localhost/api", "http://[::1]:80/api"})
        EXPECT_NO_THROW(VexarinApiClient(QString::fromUtf8(loopback), source, transport.transport())) << loopback;
}

TEST_F(VexarinApiClientTest, SendsHeadersInOrderAndTheCredentialOnlyWhereTrusted)
{
    source.current = credentialFor("tok");
    auto api = client(QStringLiteral("https://svc.example/api"),
                      {.language = [] { return std::optional<QString>(QStringLiteral("de-DE")); }});
    for (int i = 0; i < 5; ++i)
        transport.respondJson(200, "{}");

    Json body = Json::object();
    body["b"] = 1;
    body["a"] = 2;
    VexarinCall call {.body = body, .headers = {{"X-Extra", "1"}, {"Accept", "text/event-stream"}}};
    await(api.json(QStringLiteral("POST"), QStringLiteral("/x"), call));
    await(api.get(QStringLiteral("https://other.example/y")));
    await(api.get(QStringLiteral("/z"), {}, false));
    const auto explicitCredential = credentialFor("old");
    await(api.post(QStringLiteral("/logout"), {}, true, explicitCredential));
    await(api.post(QStringLiteral("/raw"), QByteArray("plain")));

    const auto &r = transport.requests();
    ASSERT_EQ(r.size(), 5u);
    const VexarinHeaders expected {
        {"Accept", "text/event-stream"},
        {"Accept-Language", "de-DE"},
        {"Authorization", "Bearer tok"},
        {"Content-Type", "application/json; charset=utf-8"},
        {"X-Extra", "1"},
    };
    EXPECT_EQ(r[0].headers, expected);
    EXPECT_EQ(r[0].method, "POST");
    EXPECT_EQ(std::get<QByteArray>(r[0].body), QByteArray(R"({"b":1,"a":2})"));
    EXPECT_EQ(r[0].toString(), "POST https://svc.example/api/x");
    EXPECT_TRUE(r[1].header("Authorization").isEmpty()) << "another origin";
    EXPECT_TRUE(r[2].header("Authorization").isEmpty()) << "auth off";
    EXPECT_EQ(r[3].header("Authorization"), "Bearer old");
    EXPECT_EQ(std::get<QByteArray>(r[4].body), QByteArray("plain"));
    EXPECT_TRUE(r[4].header("Content-Type").isEmpty()) << "bytes get no content type from the client";
}

TEST_F(VexarinApiClientTest, LeavesOutAnEmptyLanguage)
{
    auto api = client(QStringLiteral("https://svc.example/api"),
                      {.language = [] { return std::optional<QString>(QString()); }});
    transport.respondJson(200, "{}");
    await(api.get(QStringLiteral("/x")));
    const VexarinHeaders expected {{"Accept", "application/json"}};
    EXPECT_EQ(transport.requests().at(0).headers, expected);
}

TEST_F(VexarinApiClientTest, DecodesBodies)
{
    auto api = client();
    const QMap<QString, QString> text {{"content-type", "text/plain"}};
    const QMap<QString, QString> json {{"content-type", "application/json; charset=utf-8"}};
    transport.respond(200, {}, json);
    transport.respond(200, "hello", text);
    transport.respond(200, "  [1, 2]", json);
    transport.respond(200, "hello", json);
    transport.respond(200, "true", json);
    transport.respond(200, "{broken", json);
    transport.respond(204);

    EXPECT_TRUE(await(api.get(QStringLiteral("/empty"))).is_null());
    EXPECT_EQ(await(api.get(QStringLiteral("/text"))), Json("hello"));
    EXPECT_EQ(await(api.get(QStringLiteral("/list"))), Json::parse("[1, 2]"));
    for (const char *path : {"/text-as-json", "/scalar", "/broken"}) {
        SCOPED_TRACE(path);
        const auto e = failureOf([&] { await(api.get(QString::fromUtf8(path))); });
        EXPECT_EQ(e.failure, VexarinApiFailure::invalidResponse);
        EXPECT_EQ(e.statusCode, 200);
        EXPECT_TRUE(e.fieldErrors.isEmpty());
        EXPECT_EQ(e.uri.path(), QStringLiteral("/api") + QString::fromUtf8(path));
        EXPECT_TRUE(e.body.is_string());
    }
    EXPECT_TRUE(await(api.getBytes(QStringLiteral("/bytes"))).isEmpty());
}

TEST_F(VexarinApiClientTest, MapsTransportFailures)
{
    auto api = client(QStringLiteral("https://svc.example/api"), {.timeout = 50ms});
    transport.then([](const VexarinRequest &) -> VexarinResponse { throw VexarinTransportException("connection refused"); });
    transport.then([](const VexarinRequest &) -> VexarinResponse { throw std::runtime_error("socket broke"); });
    transport.then([](const VexarinRequest &r) -> VexarinResponse {
        throw VexarinApiException::network(VexarinApiFailure::timeout, QStringLiteral("PUT"), r.uri, {}, "own");
    });
    // Held until the time-out has ended the call, so that nothing but the time-out can end it.
    bool lateAnswered = false;
    const auto late = transport.thenWhenOpened([&lateAnswered](const VexarinRequest &) {
        lateAnswered = true;
        return VexarinResponse {200, {}, "{}"};
    });

    auto e = failureOf([&] { await(api.get(QStringLiteral("/a"))); });
    EXPECT_EQ(e.failure, VexarinApiFailure::offline);
    EXPECT_EQ(e.causeText, "connection refused");
    EXPECT_FALSE(e.statusCode.has_value());
    EXPECT_EQ(e.method, "GET");
    EXPECT_TRUE(e.isNetwork());
    EXPECT_EQ(e.toString(), "VexarinApiException(offline GET /api/a): connection refused");

    e = failureOf([&] { await(api.get(QStringLiteral("/b"))); });
    EXPECT_EQ(e.failure, VexarinApiFailure::offline);
    EXPECT_EQ(e.causeText, "socket broke");

    e = failureOf([&] { await(api.get(QStringLiteral("/c"))); });
    EXPECT_EQ(e.failure, VexarinApiFailure::timeout);
    EXPECT_EQ(e.method, "PUT") << "passes through unchanged";

    e = failureOf([&] { await(api.get(QStringLiteral("/slow"))); });
    EXPECT_EQ(e.failure, VexarinApiFailure::timeout);
    EXPECT_TRUE(e.cause);
    // The late response is dropped without harm.
    late.complete();
    EXPECT_TRUE(lumaroq::test::spinUntil([&] { return lateAnswered; }));
}

TEST_F(VexarinApiClientTest, HttpStatusesFailWithTheirBody)
{
    auto api = client();
    transport.respondJson(404, R"({"message": "No such conversation"})");
    const auto e = failureOf([&] { await(api.del(QStringLiteral("/c/1"))); });
    EXPECT_EQ(e.failure, VexarinApiFailure::http);
    EXPECT_EQ(e.statusCode, 404);
    EXPECT_EQ(e.message, "No such conversation");
    EXPECT_EQ(e.method, "DELETE");
    EXPECT_EQ(e.toString(), "VexarinApiException(404 DELETE /api/c/1): No such conversation");
    EXPECT_TRUE(source.rejected.empty());
}

TEST_F(VexarinApiClientTest, SharesOneRefreshBetweenCallsAndRetriesBoth)
{
    const auto old = credentialFor("old");
    const auto fresh = credentialFor("fresh");
    source.current = old;
    auto api = client(QStringLiteral("https://svc.example/api"), {.refresh = refreshTo(fresh, 30ms)});
    transport.respondJson(401, "{}");
    transport.respondJson(401, "{}");
    transport.respondJson(200, R"({"n": 1})");
    transport.respondJson(200, R"({"n": 2})");

    auto first = api.get(QStringLiteral("/a"));
    auto second = api.get(QStringLiteral("/b"));
    EXPECT_EQ(await(std::move(first)).is_object(), true);
    EXPECT_EQ(await(std::move(second)).is_object(), true);

    EXPECT_EQ(refreshCalls, 1);
    EXPECT_EQ(source.current, fresh);
    ASSERT_EQ(transport.requests().size(), 4u);
    EXPECT_EQ(transport.requests()[2].header("Authorization"), "Bearer fresh");
    EXPECT_EQ(transport.requests()[3].header("Authorization"), "Bearer fresh");
    EXPECT_TRUE(source.rejected.empty());
}

TEST_F(VexarinApiClientTest, ASecond401RejectsTheNewCredentialWithoutAnotherRefresh)
{
    const auto old = credentialFor("old");
    const auto fresh = credentialFor("fresh");
    source.current = old;
    auto api = client(QStringLiteral("https://svc.example/api"), {.refresh = refreshTo(fresh)});
    transport.respondJson(401, R"({"message": "first"})");
    transport.respondJson(401, R"({"message": "second"})");

    const auto e = failureOf([&] { await(api.get(QStringLiteral("/a"))); });
    EXPECT_EQ(e.message, "second");
    EXPECT_EQ(refreshCalls, 1);
    ASSERT_EQ(source.rejected.size(), 1u);
    EXPECT_EQ(source.rejected[0], fresh);
}

TEST_F(VexarinApiClientTest, RefreshOutcomesDecideRetryAndRejection)
{
    struct Case {
        const char *why;
        std::optional<VexarinApiException> failure;
        bool refreshGivesCredential;
        bool adopt;
        bool rejectsOld;
        std::optional<VexarinApiFailure> endsWith; // the call's failure kind; http means the first 401
    };
    const Case cases[] = {
        {"a 403 from the refresh rejects the old credential", httpFailure(403), false, true, true, VexarinApiFailure::http},
        {"so does a 401", httpFailure(401), false, true, true, VexarinApiFailure::http},
        {"no new credential rejects the old one", std::nullopt, false, true, true, VexarinApiFailure::http},
        {"a new credential the source did not adopt: no retry, nothing rejected", std::nullopt, true, false, false,
         VexarinApiFailure::http},
        {"any other refresh failure ends the call", VexarinApiException::network(VexarinApiFailure::offline, "POST", {}, {}, "x"),
         false, true, false, VexarinApiFailure::offline},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakeTransport t;
        FakeCredentialSource s;
        s.current = credentialFor("old");
        s.adoptRefreshed = c.adopt;
        const auto old = s.current;
        VexarinApiClient api(QStringLiteral("https://svc.example/api"), s, t.transport(),
                             {.refresh = refreshTo(c.refreshGivesCredential ? credentialFor("new") : nullptr, 0ms, c.failure)});
        t.respondJson(401, R"({"message": "first"})");
        const auto e = failureOf([&] { await(api.get(QStringLiteral("/a"))); });
        EXPECT_EQ(e.failure, c.endsWith);
        if (c.endsWith == VexarinApiFailure::http) {
            EXPECT_EQ(e.message, "first");
        }
        EXPECT_EQ(t.requests().size(), 1u) << "never retried";
        EXPECT_EQ(s.rejected.size(), c.rejectsOld ? 1u : 0u);
        if (c.rejectsOld) {
            EXPECT_EQ(s.rejected[0], old);
        }
    }
}

TEST_F(VexarinApiClientTest, WithoutRefreshA401RejectsOnceInARow)
{
    source.current = credentialFor("device");
    auto api = client();
    transport.respondJson(401, "{}");
    transport.respondJson(401, "{}");
    failureOf([&] { await(api.get(QStringLiteral("/a"))); });
    failureOf([&] { await(api.get(QStringLiteral("/b"))); });
    EXPECT_EQ(source.rejected.size(), 1u);
}

TEST_F(VexarinApiClientTest, UntrustedOr401WithoutCredentialFailsAtOnce)
{
    source.current = credentialFor("tok");
    auto api = client(QStringLiteral("https://svc.example/api"), {.refresh = refreshTo(credentialFor("new"))});
    transport.respondJson(401, "{}");
    transport.respondJson(401, "{}");
    failureOf([&] { await(api.get(QStringLiteral("https://other.example/x"))); });
    failureOf([&] { await(api.get(QStringLiteral("/x"), {}, false)); });
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_TRUE(source.rejected.empty());
    EXPECT_EQ(transport.requests().size(), 2u);
}

TEST_F(VexarinApiClientTest, ACallThatSentAnAlreadyRefreshedCredentialRetriesWithTheAdoptedOne)
{
    const auto old = credentialFor("old");
    const auto fresh = credentialFor("fresh");
    source.current = old;
    auto api = client(QStringLiteral("https://svc.example/api"), {.refresh = refreshTo(fresh, 20ms)});
    // The slow call sends `old`, but its 401 arrives after the refresh of another call has finished.
    transport.respondJson(401, "{}", 80ms);
    transport.respondJson(401, "{}");
    transport.respondJson(200, "{}");
    transport.respondJson(200, "{}");

    auto slow = api.get(QStringLiteral("/slow"));
    auto quick = api.get(QStringLiteral("/quick"));
    await(std::move(quick));
    await(std::move(slow));
    EXPECT_EQ(refreshCalls, 1);
    EXPECT_EQ(transport.requests().back().header("Authorization"), "Bearer fresh");

    // A credential that no refresh led from is neither retried nor rejected.
    source.current = credentialFor("switched");
    transport.respondJson(401, "{}", 30ms);
    auto stale = api.get(QStringLiteral("/stale"));
    source.current = credentialFor("other");
    failureOf([&] { await(std::move(stale)); });
    EXPECT_TRUE(source.rejected.empty());
}

TEST_F(VexarinApiClientTest, AFinishedRefreshDoesNotEmptyTheSlotOfANewerOne)
{
    // A refresh for A is slow; meanwhile the account switches to B, whose 401 starts B's refresh.
    // When A's refresh ends, B's must stay in flight so that further 401s for B join it rather than
    // spending B's refresh token twice.
    const auto a = credentialFor("a");
    const auto b = credentialFor("b");
    const auto b2 = credentialFor("b2");
    source.current = a;
    std::map<QString, int> calls;
    // Each refresh ends when the test opens its gate.
    std::map<QString, FakeTransport::Gate> ends {{QStringLiteral("a"), FakeTransport::Gate::pending()},
                                                 {QStringLiteral("b"), FakeTransport::Gate::pending()}};
    auto api = client(QStringLiteral("https://svc.example/api"),
                      {.refresh = [&](VexarinCredentialPtr c) -> QCoro::Task<VexarinCredentialPtr> {
                           ++calls[c->accessToken];
                           const FakeTransport::Gate end = ends[c->accessToken];
                           co_await end;
                           co_await QCoro::sleepFor(0ms);
                           co_return c == a ? credentialFor("a2") : b2;
                       }});
    source.adoptRefreshed = false; // A's result arrives after the switch and is not adopted
    transport.respondJson(401, "{}");       // call 1 with A
    auto one = api.get(QStringLiteral("/1"));
    source.current = b;
    source.adoptRefreshed = true;
    transport.respondJson(401, "{}");       // call 2 with B
    auto two = api.get(QStringLiteral("/2"));
    ends[QStringLiteral("a")].complete();
    failureOf([&] { await(std::move(one)); }); // A's refresh has ended now
    transport.respondJson(401, "{}");       // call 3 with B, while B's refresh still runs
    transport.respondJson(200, "{}");
    transport.respondJson(200, "{}");
    auto three = api.get(QStringLiteral("/3"));
    ends[QStringLiteral("b")].complete();
    await(std::move(two));
    await(std::move(three));
    EXPECT_EQ(calls["a"], 1);
    EXPECT_EQ(calls["b"], 1);
    EXPECT_EQ(source.current, b2);
}

TEST_F(VexarinApiClientTest, ACallWokenAfterItsClientIsDestroyedFailsWithoutTouchingIt)
{
    // Each case starts a call, destroys the client while the call waits and spins past whatever
    // would wake it. ASan reports any read of the destroyed client.
    struct Case {
        const char *why;
        std::chrono::milliseconds timeout;
        std::function<void(VexarinApiClientTest &)> script;
        VexarinRefreshCallback (*refresh)(VexarinApiClientTest &);
        int refreshes; // refreshes started before the client went
    };
    const Case cases[] = {
        {"the time-out fires first", 40ms,
         [](VexarinApiClientTest &t) { t.transport.respond(200, "{}", {}, 300ms); }, nullptr, 0},
        {"the answer comes first, a 401 that would start a refresh", 5s,
         [](VexarinApiClientTest &t) { t.transport.respondJson(401, "{}", 40ms); },
         [](VexarinApiClientTest &t) { return t.refreshTo(credentialFor("new")); }, 0},
        {"the refresh is in flight", 5s, [](VexarinApiClientTest &t) { t.transport.respondJson(401, "{}"); },
         [](VexarinApiClientTest &t) { return t.refreshTo(credentialFor("new"), 40ms); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        source.current = credentialFor("old");
        source.refreshed.clear();
        source.rejected.clear();
        refreshCalls = 0;
        c.script(*this);
        VexarinClientOptions options {.timeout = c.timeout};
        if (c.refresh)
            options.refresh = c.refresh(*this);
        auto api = std::make_unique<VexarinApiClient>(QStringLiteral("https://svc.example/api"), source,
                                                      transport.transport(), std::move(options));
        auto call = api->get(QStringLiteral("/pending"));
        api.reset();
        lumaroq::test::spin(400ms);

        const auto e = failureOf([&] { await(std::move(call), 1s); });
        EXPECT_EQ(e.failure, VexarinApiFailure::offline);
        EXPECT_EQ(e.causeText, "the client was closed");
        EXPECT_TRUE(source.refreshed.empty()) << "nothing reaches the source after the client is gone";
        EXPECT_TRUE(source.rejected.empty());
        EXPECT_EQ(refreshCalls, c.refreshes);
    }
}

TEST(VexarinApiClientStaticsTest, IdempotencyKeysAreVersion4Uuids)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = VexarinApiClient::newIdempotencyKey();
        ASSERT_EQ(key.size(), 36);
        EXPECT_EQ(key[14], u'4');
        EXPECT_TRUE(QStringLiteral("89ab").contains(key[19]));
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(VexarinApiClientStaticsTest, Unwrap)
{
    EXPECT_TRUE(VexarinApiClient::unwrap(Json::parse(R"({"data": null})")).is_null());
    EXPECT_EQ(VexarinApiClient::unwrap(Json::parse(R"({"data": [1]})")), Json::parse("[1]"));
    EXPECT_EQ(VexarinApiClient::unwrap(Json::parse(R"({"x": 1})")), Json::parse(R"({"x": 1})"));
    EXPECT_EQ(VexarinApiClient::unwrap(Json::parse("[1]")), Json::parse("[1]"));
}
