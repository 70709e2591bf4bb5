#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/assistant_script.h"
#include "devservice/dev_service.h"
#include "devservice/device_routes.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Json = devservice::AssistantStore::Json;

// The stand-in with a signed-in user and an empty conversation.
class AssistantScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devservice::AccountConfig accounts;
        accounts.accounts.push_back({"ada@example.org", "correct horse", "Ada"});
        devservice::installAccountRoutes(service, accounts);
        store = devservice::installAssistantRoutes(service);
        devservice::installAssistantControlRoute(service, store);
        ASSERT_TRUE(service.start());
        client.emplace("127.0.0.1", service.port());
        const auto login = client->Post("/api/vexarin/auth/login",
                                        R"({"email":"ada@example.org","password":"correct horse"})", "application/json");
        ASSERT_TRUE(login && login->status == 200);
        headers = {{"Authorization", "Bearer " + Json::parse(login->body)["data"]["token"].get<std::string>()}};
        const auto created = client->Post("/api/assistant/conversations", headers, "", "application/json");
        ASSERT_TRUE(created && created->status == 201);
        conversation = Json::parse(created->body)["data"]["id"].dump();
    }

    httplib::Result say(const std::string &content)
    {
        return client->Post("/api/assistant/conversations/" + conversation + "/messages", headers,
                            Json {{"content", content}}.dump(), "application/json");
    }

    // The events of a streamed answer, in order.
    static std::vector<std::pair<std::string, Json>> events(const std::string &body)
    {
        std::vector<std::pair<std::string, Json>> out;
        size_t at = 0;
        while ((at = body.find("event: ", at)) != std::string::npos) {
            const size_t typeEnd = body.find('\n', at);
            const size_t data = body.find("data: ", typeEnd) + 6;
            const size_t dataEnd = body.find('\n', data);
            out.emplace_back(body.substr(at + 7, typeEnd - at - 7), Json::parse(body.substr(data, dataEnd - data)));
            at = dataEnd;
        }
        return out;
    }

    static std::vector<std::string> types(const std::vector<std::pair<std::string, Json>> &events)
    {
        std::vector<std::string> out;
        for (const auto &[type, data] : events) {
            if (out.empty() || out.back() != type)
                out.push_back(type);
        }
        return out;
    }

    Json task(const std::string &id)
    {
        const auto polled = client->Get("/api/assistant/tasks/" + id, headers);
        EXPECT_TRUE(polled && polled->status == 200);
        return polled ? Json::parse(polled->body)["data"] : Json();
    }

    devservice::DevService service;
    std::shared_ptr<devservice::AssistantStore> store;
    std::optional<httplib::Client> client;
    httplib::Headers headers;
    std::string conversation;
};

TEST_F(AssistantScriptTest, TheDefaultAnswerComesInDeltasWithAReceiptAndTheMessage)
{
    const auto answer = say("Hello");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/event-stream");
    const auto all = events(answer->body);
    EXPECT_EQ(types(all), std::vector<std::string>({"task", "delta", "receipt", "message", "done"}));
    std::string text;
    for (const auto &[type, data] : all) {
        if (type == "delta")
            text += data["text"].get<std::string>();
    }
    EXPECT_EQ(text, all[all.size() - 2].second["message"]["content"]);
    EXPECT_NE(text.find("```python"), std::string::npos);
    EXPECT_EQ(all[all.size() - 2].second["message"]["sources"][0]["n"], 1);

    const auto stored = client->Get("/api/assistant/conversations/" + conversation, headers);
    const Json messages = Json::parse(stored->body)["data"]["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]["content"], text);
    EXPECT_EQ(Json::parse(stored->body)["data"]["title"], "Hello");
}

TEST_F(AssistantScriptTest, FileScriptsCarryGeneratedFilesWithTheirBytes)
{
    const auto answer = say("/images");
    ASSERT_TRUE(answer);
    const auto all = events(answer->body);
    EXPECT_EQ(types(all), std::vector<std::string>({"task", "delta", "receipt", "message", "done"}));
    const Json files = all[all.size() - 2].second["message"]["files"];
    ASSERT_EQ(files.size(), 5u);

    struct Expected { const char *name; const char *kind; int status; const char *starts; bool expired; };
    const Expected expected[] = {
        {"sunrise-over-the-bay.png", "image", 200, "\x89PNG\r\n\x1a\n", false},
        {"yesterday.png", "image", 200, "\x89PNG", true},
        {"gone.png", "image", 404, "", false},
        {"broken.png", "image", 200, "these bytes", false},
        {"numbers.csv", "file", 200, "year,balance", false},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(files[i]["name"], expected[i].name);
        EXPECT_EQ(files[i]["kind"], expected[i].kind);
        EXPECT_EQ(files[i]["expires_at"].is_string(), expected[i].expired);
        const auto bytes = client->Get("/api/assistant/files/" + files[i]["id"].get<std::string>(), headers);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->status, expected[i].status);
        if (expected[i].status == 200) {
            EXPECT_EQ(bytes->body.rfind(expected[i].starts, 0), 0u);
        }
    }

    const auto one = say("/image-missing");
    const Json only = events(one->body)[events(one->body).size() - 2].second["message"]["files"];
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0]["name"], "gone.png");
}

TEST_F(AssistantScriptTest, ScriptsAreChosenByTheTextOrTheControlRoute)
{
    const auto refused = say("/balance please");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 402);
    EXPECT_EQ(Json::parse(refused->body)["error"]["code"], "insufficient_balance");

    const auto queued = client->Post("/api/dev/assistant/next", R"({"script":"free-limit"})", "application/json");
    ASSERT_TRUE(queued && queued->status == 200);
    const auto limited = say("an ordinary question");
    EXPECT_EQ(Json::parse(limited->body)["error"]["scope"], "monthly");
    EXPECT_EQ(say("another one")->status, 200) << "a queued script is used once";

    const auto unknown = client->Post("/api/dev/assistant/next", R"({"script":"nope"})", "application/json");
    EXPECT_EQ(unknown->status, 422);
    EXPECT_EQ(types(events(say("/nope at the start")->body)).back(), "done") << "an unknown name is the default";
    EXPECT_EQ(types(events(say("/error")->body)), std::vector<std::string>({"task", "error", "done"}));
    EXPECT_EQ(say("   ")->status, 422);
}

TEST_F(AssistantScriptTest, ReceiptScriptsAnswerWithAReceiptOfTheirForm)
{
    struct Case {
        const char *script;
        const char *member;
        Json value;
    };
    const Case cases[] = {
        {"receipt-free-retry", "free_retry", true},
        {"receipt-free-allowance", "funded", {{"free", 0.0042}, {"balance", 0}}},
        {"receipt-mixed", "funded", {{"free", 0.001}, {"balance", 0.0011}}},
        {"receipt-no-api-price", "api_price_eur", nullptr},
        {"receipt-small-saving", "saved_pct", 0.3},
        {"receipt-tools-unavailable", "tools_unavailable", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const auto queued = client->Post("/api/dev/assistant/next", Json {{"script", c.script}}.dump(), "application/json");
        ASSERT_TRUE(queued && queued->status == 200);
        const auto all = events(say("a question")->body);
        EXPECT_EQ(types(all).back(), "done");
        Json receipt;
        for (const auto &[type, data] : all) {
            if (type == "receipt")
                receipt = data;
        }
        ASSERT_TRUE(receipt.is_object());
        EXPECT_EQ(receipt[c.member], c.value);
        const Json final = all[all.size() - 2].second["message"];
        EXPECT_EQ(final["receipt"], receipt) << "the stored answer carries the same receipt";
    }
}

TEST_F(AssistantScriptTest, TaskScriptsTakeAStepOnEachPoll)
{
    const auto all = events(say("/task")->body);
    EXPECT_EQ(types(all), std::vector<std::string>({"task", "delta", "pending", "done"}));
    const std::string id = all[0].second["task_id"];
    EXPECT_EQ(task(id)["status"], "running");
    const Json second = task(id);
    EXPECT_EQ(second["files"].size(), 1u);
    EXPECT_FALSE(second.contains("_script")) << "bookkeeping stays inside";
    const Json done = task(id);
    EXPECT_EQ(done["status"], "succeeded");
    EXPECT_EQ(done["message"]["id"], all[0].second["message_id"]);
    EXPECT_EQ(task(id), done) << "an ended task stays as it is";

    const std::string approval = events(say("/approval")->body)[0].second["task_id"];
    task(approval);
    const Json waiting = task(approval);
    EXPECT_EQ(waiting["status"], "awaiting_approval");
    const auto approved = client->Post("/api/assistant/approvals/" + waiting["approval"]["id"].get<std::string>() + "/approve",
                                       headers, "", "application/json");
    ASSERT_TRUE(approved && approved->status == 200);
    EXPECT_EQ(Json::parse(approved->body)["data"]["status"], "succeeded");
    EXPECT_EQ(task(approval)["message"]["content"], "Done: I wrote `vexarin-notes.md`.");

    const std::string device = events(say("/device")->body)[0].second["task_id"];
    const Json alone = task(device);
    EXPECT_EQ(alone["status"], "failed") << "without a paired PC";
    EXPECT_EQ(alone["message"]["status"], "error");
}

// A PC that stops polling leaves its calls unanswered: each times out at its expiry, the task
// waiting on it fails, and the PC can neither claim nor answer it any more.
TEST_F(AssistantScriptTest, ADeviceCallLeftUnansweredUntilItsExpiryFailsTheTask)
{
    const auto clock = std::make_shared<std::atomic<std::time_t>>(std::time(nullptr));
    std::atomic<std::time_t> &now = *clock;
    {
        std::lock_guard guard(service.stateMutex());
        store->clock = [clock] { return clock->load(); };
    }
    const auto paired = client->Post("/api/assistant/devices", headers, R"({"name":"PC"})", "application/json");
    ASSERT_TRUE(paired && paired->status == 201);
    const Json pairing = Json::parse(paired->body)["data"];
    const httplib::Headers pc = {{"Authorization", "Bearer " + pairing["token"].get<std::string>()}};
    const std::string callsPath = "/api/assistant/devices/" + pairing["device"]["id"].get<std::string>() + "/calls";
    const auto queued = [&] {
        const auto listed = client->Get(callsPath, pc);
        EXPECT_TRUE(listed && listed->status == 200);
        return listed ? Json::parse(listed->body)["data"] : Json::array();
    };
    const auto onCall = [&](const Json &call, const char *what, const Json &body) {
        return client->Post("/api/assistant/device-calls/" + call["id"].get<std::string>() + "/" + what, pc,
                            body.dump(), "application/json");
    };

    // The listing: never claimed.
    const std::string listing = events(say("/device")->body)[0].second["task_id"];
    ASSERT_EQ(task(listing)["status"], "awaiting_device");
    const Json listCall = queued().at(0);
    const std::string expiry = listCall["expires_at"];
    now += 299;
    EXPECT_EQ(task(listing)["status"], "awaiting_device") << "before its expiry the call still waits";
    EXPECT_EQ(queued().size(), 1u);
    now += 1;
    EXPECT_EQ(expiry, devservice::isoTime(now.load())) << "it expires when its expires_at says";
    const Json failed = task(listing);
    ASSERT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["steps"][0]["status"], "error");
    EXPECT_EQ(failed["message"]["status"], "error");
    EXPECT_NE(failed["message"]["content"].get<std::string>().find("did not answer in time"), std::string::npos);
    EXPECT_TRUE(queued().empty()) << "an expired call is listed no more";
    const auto lateClaim = onCall(listCall, "claim", Json::object());
    ASSERT_TRUE(lateClaim);
    EXPECT_EQ(lateClaim->status, 410);

    // The write: claimed after the approval, its result never posted in time.
    const std::string writing = events(say("/device")->body)[0].second["task_id"];
    task(writing);
    const Json listed = queued().at(0);
    ASSERT_EQ(onCall(listed, "claim", Json::object())->status, 204);
    ASSERT_EQ(onCall(listed, "result", {{"nonce", listed["nonce"]}, {"ok", true}, {"content", "notes.txt"}})->status, 204);
    const Json waiting = task(writing);
    ASSERT_EQ(waiting["status"], "awaiting_approval");
    const auto approved = client->Post("/api/assistant/approvals/" + waiting["approval"]["id"].get<std::string>() + "/approve",
                                       headers, "", "application/json");
    ASSERT_TRUE(approved && approved->status == 200);
    const Json write = queued().at(0);
    ASSERT_EQ(onCall(write, "claim", Json::object())->status, 204);
    now += 300;
    const Json unwritten = task(writing);
    ASSERT_EQ(unwritten["status"], "failed");
    EXPECT_EQ(unwritten["steps"][0]["status"], "ok");
    EXPECT_EQ(unwritten["steps"][1]["status"], "error");
    EXPECT_NE(unwritten["message"]["content"].get<std::string>().find("was not written"), std::string::npos);
    const auto lateResult = onCall(write, "result", {{"nonce", write["nonce"]}, {"ok", true}, {"content", "written"}});
    ASSERT_TRUE(lateResult);
    EXPECT_EQ(lateResult->status, 410) << "a claimed call times out too";
    EXPECT_EQ(task(writing), unwritten) << "the failed task stays as it is";
}

// Scripts to try the thinking section and the code preview with.
TEST_F(AssistantScriptTest, ThinkingAndPreviewScriptsAnswerWithWhatTheyAreNamedFor)
{
    struct Case {
        const char *message;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"/thinking", {"<think>\n", "</think>\n\nAt 5 %"}},
        {"/preview", {"```html\n<!doctype html>", "```svg\n<svg xmlns=", "```mermaid\nflowchart LR"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto all = events(say(c.message)->body);
        EXPECT_EQ(types(all), std::vector<std::string>({"task", "delta", "receipt", "message", "done"}));
        const std::string content = all[all.size() - 2].second["message"]["content"];
        for (const std::string &part : c.parts)
            EXPECT_NE(content.find(part), std::string::npos) << part;
        EXPECT_EQ(content.rfind(c.parts[0], 0) == 0, c.parts[0] == "<think>\n") << "thinking comes first";
    }
}

TEST_F(AssistantScriptTest, ACutStreamEndsWithoutItsEnd)
{
    const auto cut = say("/cut");
    EXPECT_FALSE(cut && cut->status == 200 && types(events(cut->body)).back() == "done");
}

} // namespace

// Edit, regenerate, stronger, undo and fork change the stored conversation as the service does.
TEST_F(AssistantScriptTest, TurnOperationsActOnTheStoredConversation)
{
    const auto stored = [&] {
        const auto got = client->Get("/api/assistant/conversations/" + conversation, headers);
        EXPECT_TRUE(got && got->status == 200);
        return got ? Json::parse(got->body)["data"]["messages"] : Json::array();
    };
    const auto post = [&](const std::string &path, const Json &body = Json::object()) {
        return client->Post("/api/assistant/" + path, headers, body.dump(), "application/json");
    };
    say("First");
    say("Second");
    ASSERT_EQ(stored().size(), 4u);
    const std::string firstUser = stored()[0]["id"];
    const std::string firstAnswer = stored()[1]["id"];

    EXPECT_EQ(post("conversations/" + conversation + "/messages/" + firstAnswer + "/edit", {{"content", "x"}})->status, 422)
        << "only the user's own messages";
    EXPECT_EQ(post("conversations/" + conversation + "/messages/nope/edit", {{"content", "x"}})->status, 404);
    const auto edited = post("conversations/" + conversation + "/messages/" + firstUser + "/edit", {{"content", "Changed"}});
    ASSERT_EQ(edited->status, 200);
    EXPECT_EQ(types(events(edited->body)).back(), "done");
    Json messages = stored();
    ASSERT_EQ(messages.size(), 2u) << "the turns after the edited message are gone";
    EXPECT_EQ(messages[0]["content"], "Changed");

    const std::string answer = messages[1]["id"];
    EXPECT_EQ(post("messages/" + firstUser + "/regenerate")->status, 422) << "only answers";
    EXPECT_EQ(post("messages/nope/regenerate")->status, 404);
    ASSERT_EQ(post("messages/" + answer + "/regenerate")->status, 200);
    messages = stored();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1]["id"], answer) << "a new answer in the old one's place";

    const auto stronger = post("messages/" + messages[1]["id"].get<std::string>() + "/stronger");
    ASSERT_EQ(stronger->status, 200);
    EXPECT_EQ(events(stronger->body).back().first, "done");
    messages = stored();
    ASSERT_EQ(messages.size(), 3u) << "the stronger answer comes after the old one";
    EXPECT_EQ(messages[2]["receipt"]["tier"], "stronger");

    const auto forked = post("conversations/" + conversation + "/fork", {{"message_id", messages[1]["id"]}});
    ASSERT_EQ(forked->status, 201);
    const std::string copy = Json::parse(forked->body)["data"]["id"].dump();
    const auto copied = client->Get("/api/assistant/conversations/" + copy, headers);
    EXPECT_EQ(Json::parse(copied->body)["data"]["messages"].size(), 2u) << "up to the fork point";
    const std::string title = Json::parse(client->Get("/api/assistant/conversations/" + conversation, headers)->body)["data"]["title"];
    EXPECT_EQ(Json::parse(copied->body)["data"]["title"], title + " (branch)") << "told apart from its origin";

    const auto undone = post("conversations/" + conversation + "/undo");
    ASSERT_EQ(undone->status, 200);
    EXPECT_EQ(Json::parse(undone->body)["data"]["content"], "Changed");
    EXPECT_TRUE(stored().empty());
    const auto nothing = post("conversations/" + conversation + "/undo");
    EXPECT_EQ(nothing->status, 409);
    EXPECT_EQ(Json::parse(nothing->body)["error"]["code"], "nothing_to_undo");
}

namespace {

TEST_F(AssistantScriptTest, ImagesForAModelWithoutVisionAreRefusedBeforeAnyEvent)
{
    const auto send = [&](const Json &body) {
        return client->Post("/api/assistant/conversations/" + conversation + "/messages", headers, body.dump(),
                            "application/json");
    };
    const auto refused = send({{"content", "What is this?"}, {"attachment_ids", {"att-1"}}, {"model", "nord-text"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_EQ(Json::parse(refused->body)["error"]["code"], "model_no_vision");
    EXPECT_EQ(send({{"content", "What is this?"}, {"attachment_ids", {"att-1"}}, {"model", "vx-fast"}})->status, 200);
    EXPECT_EQ(send({{"content", "Only words"}, {"model", "nord-text"}})->status, 200) << "no image, no refusal";
}

TEST_F(AssistantScriptTest, TheControlRouteGeneratesALongConversation)
{
    const auto made = client->Post("/api/dev/assistant/next", R"({"generate":1000})", "application/json");
    ASSERT_TRUE(made && made->status == 200);
    const std::string id = Json::parse(made->body)["data"]["conversation_id"].dump();
    const auto stored = client->Get("/api/assistant/conversations/" + id, headers);
    ASSERT_TRUE(stored && stored->status == 200);
    const Json messages = Json::parse(stored->body)["data"]["messages"];
    ASSERT_EQ(messages.size(), 1000u);
    EXPECT_EQ(messages[0]["role"], "user");
    EXPECT_EQ(messages[999]["role"], "assistant");
    // Prose, code and math take turns.
    EXPECT_NE(messages[1]["content"].get<std::string>().find("- the first point"), std::string::npos);
    EXPECT_NE(messages[3]["content"].get<std::string>().find("```python"), std::string::npos);
    EXPECT_NE(messages[5]["content"].get<std::string>().find("$$"), std::string::npos);

    // Tens of thousands of messages come within the client's time-out: a body of megabytes is not compressed.
    // The client here waits as long as the program's (30 s), not httplib's 5 s, which a loaded machine
    // needs for building the conversation alone.
    client->set_read_timeout(std::chrono::seconds(30));
    const auto many = client->Post("/api/dev/assistant/next", R"({"generate":6000})", "application/json");
    ASSERT_TRUE(many && many->status == 200);
    httplib::Headers compressing = headers;
    compressing.emplace("Accept-Encoding", "br, gzip");
    const auto large = client->Get("/api/assistant/conversations/" + Json::parse(many->body)["data"]["conversation_id"].dump(),
                                   compressing);
    ASSERT_TRUE(large && large->status == 200);
    ASSERT_GT(large->body.size(), 1u << 20);
    EXPECT_FALSE(large->has_header("Content-Encoding"));
    EXPECT_EQ(Json::parse(large->body)["data"]["messages"].size(), 6000u);
}

} // namespace
