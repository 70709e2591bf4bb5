#include "devservice/assistant_script.h"

#include "devservice/dev_service.h"
#include "devservice/device_routes.h"
#include "devservice/sample_image.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace devservice {

namespace {

using Json = AssistantStore::Json;
using std::chrono::milliseconds;

const char *const kAnswer = R"(Here is a short overview of **compound interest**, with a worked example.

Interest that is added to the balance earns interest itself, so after $n$ years at the rate $r$ a balance grows by the factor $(1 + r)^n$. Added $k$ times a year, the formula becomes:

$$
A = P\left(1 + \frac{r}{k}\right)^{k t}
$$

What goes into it:

- $P$: the starting balance
- $r$: the yearly rate
- $k$: how often interest is added each year
- $t$: the number of years

| Year | Balance at 5 % |
|---:|---:|
| 0 | 1000.00 |
| 1 | 1050.00 |
| 2 | 1102.50 |
| 3 | 1157.63 |

The same in code:

```python
def balance(start, rate, years):
    return start * (1 + rate) ** years

print(round(balance(1000, 0.05, 3), 2))  # 1157.63
```

This is the usual formula for interest added at fixed intervals [1].)";

// An answer that reasons first: the thinking section, then the answer.
const char *const kThinkingAnswer = R"(<think>
The question is how long money takes to double at 5 % a year.
The rule of 72 gives a quick estimate: 72 / 5 = 14.4 years.
Exactly, the time is ln 2 / ln 1.05, which is about 14.2 years, so the estimate is close.
</think>

At 5 % a year, money doubles in about **14.2 years**. The rule of 72 gives a quick estimate: divide 72 by the rate, here 72 / 5 = 14.4 years.)";

// An answer with code that the preview can show: a page, a picture and a diagram.
const char *const kPreviewAnswer = R"(Here are three things to open in the preview.

A small page:

```html
<!doctype html>
<html>
<body style="font-family: sans-serif; padding: 24px">
  <h1>Savings</h1>
  <p>1000.00 at 5 % grows to <strong>1157.63</strong> in three years.</p>
  <button onclick="this.textContent = 'Counted!'">Count</button>
</body>
</html>
```

A picture:

```svg
<svg xmlns="http://www.w3.org/2000/svg" width="220" height="120" viewBox="0 0 220 120">
  <rect x="10" y="70" width="40" height="40" fill="#4e79a7"/>
  <rect x="60" y="55" width="40" height="55" fill="#59a14f"/>
  <rect x="110" y="40" width="40" height="70" fill="#f28e2b"/>
  <rect x="160" y="20" width="40" height="90" fill="#e15759"/>
</svg>
```

A diagram:

```mermaid
flowchart LR
    Deposit --> Interest --> Balance
    Balance -->|next year| Interest
```)";

const char *const kNotesFile = "vexarin-notes.md";

Json answerSources()
{
    return Json::array({{{"n", 1}, {"title", "Compound interest explained"},
                         {"url", "https://finance.example.org/compound-interest"}, {"site", "finance.example.org"}}});
}

Json answerReceipt()
{
    return {{"steps", 1}, {"tier", "standard"}, {"amount_eur", 0.0021}, {"api_price_eur", 0.0042},
            {"funded", {{"balance", 0.0021}}}, {"saved_pct", 50}, {"free_retry", false}, {"tools_unavailable", false}};
}

// The answer's receipt in the form a receipt script names; the usual one for any other script.
Json receiptFor(const std::string &script)
{
    Json r = answerReceipt();
    if (script == "receipt-free-retry") {
        r["free_retry"] = true;
        r["funded"] = Json::object();
    } else if (script == "receipt-free-allowance") {
        r["amount_eur"] = 0.0042;
        r["funded"] = {{"free", 0.0042}, {"balance", 0}};
    } else if (script == "receipt-mixed") {
        r["steps"] = 3;
        r["funded"] = {{"free", 0.001}, {"balance", 0.0011}};
    } else if (script == "receipt-no-api-price") {
        r["api_price_eur"] = nullptr;
        r["tier"] = "";
    } else if (script == "receipt-small-saving") {
        r["saved_pct"] = 0.3;
    } else if (script == "receipt-tools-unavailable") {
        r["tools_unavailable"] = true;
    }
    return r;
}

bool isReceiptScript(const std::string &script)
{
    return script.rfind("receipt-", 0) == 0;
}

std::string nowText()
{
    return isoTime(std::time(nullptr));
}

// The text in pieces of about `size` bytes, never splitting a UTF-8 sequence.
std::vector<std::string> deltasOf(const std::string &text, size_t size = 12)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + size);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// The pieces of one streamed answer, each event after the pause.
class Events {
public:
    explicit Events(milliseconds pause) : m_pause(pause) { }

    Events &add(const std::string &type, const Json &data)
    {
        m_pieces.push_back({sseEvent(type, data.dump()), m_pieces.empty() ? milliseconds(0) : m_pause});
        m_texts.push_back(type == "delta" ? data.value("text", std::string()) : std::string());
        if (!m_settledAt && (type == "message" || type == "pending" || type == "error"))
            m_settledAt = m_pieces.size() - 1;
        return *this;
    }
    Events &deltas(const std::string &text)
    {
        for (const std::string &piece : deltasOf(text))
            add("delta", {{"text", piece}});
        return *this;
    }
    // The text of the deltas among the first `sent` pieces.
    std::string textOf(size_t sent) const
    {
        std::string text;
        for (size_t i = 0; i < std::min(sent, m_texts.size()); ++i)
            text += m_texts[i];
        return text;
    }
    // Whether the first `sent` pieces already settled the answer (its message, its hand-over to a
    // task or its error).
    bool settledBy(size_t sent) const { return m_settledAt && sent > *m_settledAt; }
    std::vector<Piece> take() { return std::move(m_pieces); }

private:
    milliseconds m_pause;
    std::vector<Piece> m_pieces;
    std::vector<std::string> m_texts;
    std::optional<size_t> m_settledAt;
};

Json *messageById(Json &conversation, const std::string &id)
{
    for (Json &message : conversation["messages"]) {
        if (message["id"] == id)
            return &message;
    }
    return nullptr;
}

Json *conversationById(AssistantStore &store, const Json &id)
{
    for (Json &conversation : store.conversations) {
        if (conversation["id"] == id)
            return &conversation;
    }
    return nullptr;
}

// The script a message asked for: a queued one first, then "/name" at the start of the text.
// The approval a scripted task will wait for, with what the control route queued laid over it.
Json scriptedApproval(AssistantStore &store, const std::string &script)
{
    Json approval;
    if (script == "approval-edit") {
        approval = {{"server", "local-files"}, {"tool", "edit_file"}, {"risk", "write"},
                    {"arguments", {{"path", kNotesFile}, {"old_text", "# Notes\n"}, {"new_text", "# Notes\n\n- Call Ada\n"}}}};
    } else if (script == "approval-command") {
        approval = {{"server", "local-files"}, {"tool", "run_command"}, {"risk", "destructive"},
                    {"arguments", {{"command", "git status --short"}, {"cwd", "."}}}};
    } else if (script == "approval-read") {
        approval = {{"server", "local-files"}, {"tool", "read_file"}, {"risk", "read"},
                    {"arguments", {{"path", kNotesFile}}}};
    } else if (script == "approval-other") {
        approval = {{"server", "mail"}, {"tool", "send_mail"}, {"risk", "write"},
                    {"arguments", {{"to", Json::array({"ada@example.org"})}, {"subject", "Numbers"},
                                   {"draft", false}, {"priority", 2}, {"cc", nullptr}}}};
    } else {
        approval = {{"server", "local-files"}, {"tool", "write_file"}, {"risk", "write"},
                    {"arguments", {{"path", kNotesFile}, {"content", "# Notes\n"}}}};
    }
    approval["expires_at"] = nullptr;
    if (!store.nextApprovals.empty()) {
        for (const auto &[key, value] : store.nextApprovals.front().items()) {
            if (key == "expires_in_s" && value.is_number()) {
                approval["expires_at"] = isoTime(std::time(nullptr) + static_cast<std::time_t>(value.get<double>()));
            } else {
                approval[key] = value;
            }
        }
        store.nextApprovals.pop_front();
    }
    return approval;
}

std::string chooseScript(AssistantStore &store, const std::string &content)
{
    if (!store.nextScripts.empty()) {
        std::string script = store.nextScripts.front();
        store.nextScripts.pop_front();
        return script;
    }
    if (content.rfind('/', 0) == 0) {
        const std::string word = content.substr(1, content.find_first_of(" \n\t") - 1);
        const auto &names = assistantScriptNames();
        if (std::find(names.begin(), names.end(), word) != names.end())
            return word;
    }
    return "answer";
}

void refuse(httplib::Response &response, int status, Json error)
{
    response.status = status;
    response.set_content(Json {{"error", std::move(error)}}.dump(), "application/json");
}

Json step(int n, const std::string &type, const std::string &status, Json tool = nullptr, Json server = nullptr,
          int ms = 0)
{
    return {{"n", n}, {"type", type}, {"tool", std::move(tool)}, {"server", std::move(server)}, {"status", status},
            {"ms", ms}};
}

// The answer in the conversation and the task's final message are one record.
// The final message keeps what the task showed while it ran: its files, and its sources by number.
void keepTaskFindings(const Json &task, Json &message)
{
    Json files = message.value("files", Json::array());
    for (const Json &file : task.value("files", Json::array())) {
        if (std::none_of(files.begin(), files.end(), [&](const Json &f) { return f["id"] == file["id"]; }))
            files.push_back(file);
    }
    Json sources = message.value("sources", Json::array());
    for (const Json &source : task.value("sources", Json::array())) {
        if (std::none_of(sources.begin(), sources.end(), [&](const Json &s) { return s["n"] == source["n"]; }))
            sources.push_back(source);
    }
    std::sort(sources.begin(), sources.end(), [](const Json &a, const Json &b) { return a["n"] < b["n"]; });
    if (!files.empty())
        message["files"] = std::move(files);
    if (!sources.empty())
        message["sources"] = std::move(sources);
}

void settle(AssistantStore &store, Json &task, const std::string &status, Json message)
{
    task["status"] = status;
    if (!message.is_null()) {
        message["id"] = task["_message"];
        message["role"] = "assistant";
        message["task_id"] = task["id"];
        message["created_at"] = nowText();
        keepTaskFindings(task, message);
        task["message"] = message;
    }
    if (Json *conversation = conversationById(store, task["_conversation"])) {
        if (Json *stored = messageById(*conversation, task["_message"].get<std::string>())) {
            if (message.is_null())
                (*stored)["status"] = status == "succeeded" ? "complete" : "error";
            else
                *stored = message;
        }
    }
}

Json *deviceCall(AssistantStore &store, const Json &id)
{
    for (Json &call : store.deviceCalls) {
        if (call["id"] == id)
            return &call;
    }
    return nullptr;
}

// The listing of the first workspace, then a note written there; each through the paired PC.
void stepDeviceTask(AssistantStore &store, Json &task)
{
    if (!task.contains("_list")) {
        if (store.devices.empty()) {
            task["steps"] = Json::array({step(1, "tool", "error", "list_dir", "files")});
            return settle(store, task, "failed",
                          {{"status", "error"}, {"content", "No PC is paired, so I could not look at your files."}});
        }
        const std::string deviceId = store.devices.back()["id"].get<std::string>();
        task["_device"] = deviceId;
        task["_list"] = addDeviceCall(store, deviceId, "files", "list_dir", {{"path", "."}});
        task["status"] = "awaiting_device";
        task["steps"] = Json::array({step(1, "tool", "pending", "list_dir", "files")});
        return;
    }
    // A call the PC did not answer in time fails the task, as the service's own time-out does.
    expireDeviceCalls(store);
    const auto expired = [](const Json *call) { return call && call->value("state", "") == "expired"; };
    const Json *listing = deviceCall(store, task["_list"]);
    if (expired(listing)) {
        task["steps"][0]["status"] = "error";
        return settle(store, task, "failed",
                      {{"status", "error"}, {"content", "Your PC did not answer in time, so I could not look at your files."}});
    }
    if (!listing || listing->value("state", "") != "answered")
        return;
    const Json listed = (*listing)["result"];
    if (!listed.value("ok", false)) {
        task["steps"][0]["status"] = "error";
        return settle(store, task, "failed",
                      {{"status", "error"},
                       {"content", "Your PC could not list the workspace: " + listed.value("content", std::string())}});
    }
    if (!task.contains("_write")) {
        // A write changes the PC: like every write-risk call it waits for the user's approval
        // first, with its arguments, and is queued only once allowed.
        if (task["approval"].is_null() && !task.contains("closed_approval")) {
            task["steps"][0]["status"] = "ok";
            task["steps"].push_back(step(2, "tool", "pending", "write_file", "files"));
            const std::string note = "# Notes from Vexarin\n\nYour workspace held:\n\n" + listed.value("content", std::string()) + "\n";
            task["status"] = "awaiting_approval";
            task["approval"] = {{"id", store.newId("apr-")}, {"server", "local-files"}, {"tool", "write_file"},
                                {"risk", "write"}, {"arguments", {{"path", kNotesFile}, {"content", note}}},
                                {"expires_at", nullptr}};
        }
        return;
    }
    const Json *writing = deviceCall(store, task["_write"]);
    if (expired(writing)) {
        task["steps"][1]["status"] = "error";
        return settle(store, task, "failed",
                      {{"status", "error"},
                       {"content", std::string("Your PC did not answer in time, so `") + kNotesFile + "` was not written."}});
    }
    if (!writing || writing->value("state", "") != "answered")
        return;
    const Json written = (*writing)["result"];
    const bool ok = written.value("ok", false);
    task["steps"][1]["status"] = ok ? "ok" : "error";
    std::string content = "Your workspace holds:\n\n```\n" + listed.value("content", std::string()) + "\n```\n\n";
    content += ok ? std::string("I wrote `") + kNotesFile + "` there: " + written.value("content", std::string())
                  : std::string("Writing `") + kNotesFile + "` failed: " + written.value("content", std::string());
    settle(store, task, ok ? "succeeded" : "failed", {{"status", ok ? "complete" : "error"}, {"content", content}});
}

// The generated files of an answer script, their bytes stored for GET …/files/{id}: a picture,
// one already expired, one the service no longer has (404), one whose bytes are no image and a
// file that is not an image. "images" gives all five.
bool isFilesScript(const std::string &script)
{
    return script == "image" || script == "image-expired" || script == "image-missing" || script == "image-broken"
        || script == "file-other" || script == "images";
}

Json scriptedFiles(AssistantStore &store, const std::string &script)
{
    Json files = Json::array();
    const auto add = [&](const std::string &name, const std::string &mime, const std::string &kind,
                         const Json &expiresAt, const std::string *bytes) {
        const std::string id = store.newId("file-");
        if (bytes)
            store.files.push_back({id, mime, *bytes});
        files.push_back({{"id", id}, {"name", name}, {"mime", mime}, {"kind", kind}, {"expires_at", expiresAt}});
    };
    const bool all = script == "images";
    const std::string picture = samplePng(640, 400);
    if (all || script == "image")
        add("sunrise-over-the-bay.png", "image/png", "image", nullptr, &picture);
    if (all || script == "image-expired")
        add("yesterday.png", "image/png", "image", isoTime(std::time(nullptr) - 3600), &picture);
    if (all || script == "image-missing")
        add("gone.png", "image/png", "image", nullptr, nullptr);
    if (all || script == "image-broken") {
        const std::string broken = "these bytes are not a picture";
        add("broken.png", "image/png", "image", nullptr, &broken);
    }
    if (all || script == "file-other") {
        const std::string table = "year,balance\n0,1000.00\n1,1050.00\n";
        add("numbers.csv", "text/csv", "file", nullptr, &table);
    }
    return files;
}

} // namespace

const std::vector<std::string> &assistantScriptNames()
{
    static const std::vector<std::string> names {"answer", "slow", "cut", "thinking", "preview", "error", "balance", "free-limit",
                                                 "task", "task-fail", "approval", "approval-edit",
                                                 "approval-command", "approval-read", "approval-other", "device",
                                                 // Answers whose receipts take every form.
                                                 "receipt-free-retry", "receipt-free-allowance", "receipt-mixed",
                                                 "receipt-no-api-price", "receipt-small-saving",
                                                 "receipt-tools-unavailable",
                                                 // Answers with generated files.
                                                 "image", "image-expired", "image-missing", "image-broken",
                                                 "file-other", "images"};
    return names;
}

namespace {

bool isBlankContent(const Json &body)
{
    return !body.is_object() || !body.value("content", Json()).is_string()
        || body["content"].get<std::string>().find_first_not_of(" \n\t\r") == std::string::npos;
}

void refuseBlank(httplib::Response &response)
{
    refuse(response, 422, {{"code", "validation_failed"}, {"message", "The given data was invalid."},
                           {"errors", {{"content", Json::array({"The message is required."})}}}});
}

// A billing script refuses before anything of the conversation changes; true when it did.
bool refuseForBilling(const std::string &script, httplib::Response &response)
{
    if (script == "balance") {
        refuse(response, 402, {{"code", "insufficient_balance"}, {"message", "Your balance is too low."},
                               {"errors", Json::object()}});
        return true;
    }
    if (script == "free-limit") {
        refuse(response, 402, {{"code", "free_limit_reached"}, {"scope", "monthly"},
                               {"message", "This month's free allowance is used up."}, {"errors", Json::object()}});
        return true;
    }
    return false;
}

// Images sent to a model of the catalogue that cannot read them are refused before any event.
bool refuseForVision(const AssistantStore &store, const Json &body, httplib::Response &response)
{
    const Json ids = body.value("attachment_ids", Json::array());
    if (!ids.is_array() || ids.empty() || !body.contains("model") || !body["model"].is_string())
        return false;
    for (const Json &model : store.models.value("items", Json::array())) {
        if (model.value("key", "") == body["model"].get<std::string>() && !model.value("vision", true)) {
            refuse(response, 422, {{"code", "model_no_vision"}, {"message", "This model cannot read images."},
                                   {"errors", Json::object()}});
            return true;
        }
    }
    return false;
}

// A long conversation for measuring the chat: turns of a question and an answer, the answers
// taking turns between prose with a list, a code block and display math.
Json generatedConversation(AssistantStore &store, int count)
{
    static const char *const answers[] = {
        "Here is a **short** overview with a [link](https://example.org) and `inline code`.\n\n"
        "- the first point, with *emphasis*\n- the second point\n- the third point, a little longer than the others\n\n"
        "A closing paragraph that wraps over more than one line at the usual widths of the chat column.",
        "The function below does the work:\n\n```python\ndef mean(values):\n    total = sum(values)\n"
        "    return total / len(values) if values else 0.0\n```\n\nIt returns 0 for an empty list.",
        "The area follows from the integral\n\n$$A = \\int_0^1 x^2 \\, dx = \\frac{1}{3}$$\n\n"
        "and with $r = 2$ the circle gives $\\pi r^2 = 4\\pi$.",
    };
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        std::string content = user ? "Question number " + std::to_string(i / 2 + 1) + ": how does this work?"
                                   : std::string(answers[(i / 2) % 3]);
        Json message = {{"id", "gen-" + std::to_string(i + 1)}, {"role", user ? "user" : "assistant"},
                        {"content", content}, {"created_at", nowText()}};
        if (!user)
            message["status"] = "done";
        messages.push_back(std::move(message));
    }
    Json conversation = {{"id", store.nextId++}, {"title", "Long conversation (" + std::to_string(count) + ")"},
                         {"project_id", nullptr}, {"model", "auto"}, {"pinned", false}, {"archived", false},
                         {"last_message_at", nowText()}, {"messages", std::move(messages)}};
    store.conversations.push_back(conversation);
    return conversation["id"];
}

// Appends the scripted answer to the conversation and streams it: the answer of a message, an
// edit, a regeneration (tier "standard") or a stronger retry (tier "stronger").
void streamAnswer(DevService &service, AssistantStore &store, Json &conversation, const std::string &script,
                  bool stronger, httplib::Response &response)
{
    const std::string messageId = store.newId("msg-");
    const std::string taskId = store.newId("task-");
    Json task = {{"id", taskId}, {"status", "running"}, {"steps", Json::array({step(1, "model", "ok", nullptr, nullptr, 640)})},
                 {"stop_reason", nullptr}, {"approval", nullptr}, {"message", nullptr}, {"files", Json::array()},
                 {"sources", Json::array()}, {"_script", script}, {"_polls", 0}, {"_conversation", conversation["id"]},
                 {"_message", messageId}};
    if (script.rfind("approval", 0) == 0)
        task["_approval"] = scriptedApproval(store, script);
    Json answer = {{"id", messageId}, {"role", "assistant"}, {"content", ""}, {"status", "pending"}, {"task_id", taskId},
                   {"created_at", nowText()}};

    const milliseconds pause(script == "slow" ? 250 : store.deltaPauseMs);
    Events events(pause);
    events.add("task", {{"task_id", taskId}, {"message_id", messageId}});
    ScriptedResponse stream = ScriptedResponse::stream({});

    if (script == "answer" || script == "slow" || script == "cut" || script == "thinking" || script == "preview"
        || isReceiptScript(script)) {
        const std::string text = script == "cut"        ? std::string(kAnswer).substr(0, 120)
                                 : script == "thinking" ? std::string(kThinkingAnswer)
                                 : script == "preview"  ? std::string(kPreviewAnswer)
                                                        : std::string(kAnswer);
        events.deltas(text);
        answer["content"] = text;
        if (script == "cut") {
            answer["status"] = "error";
            task["status"] = "failed";
            stream.cutShort = true;
        } else {
            Json receipt = receiptFor(script);
            if (stronger) {
                receipt["tier"] = "stronger";
                receipt["saved_pct"] = 0;
            }
            answer["status"] = "complete";
            answer["receipt"] = receipt;
            // Only the default answer cites its source.
            if (script != "thinking" && script != "preview")
                answer["sources"] = answerSources();
            // The strongest model has nothing stronger to retry with.
            answer["can_retry_stronger"] = !stronger;
            task["status"] = "succeeded";
            task["message"] = answer;
            events.add("receipt", receipt).add("message", {{"message", answer}}).add("done", Json::object());
        }
    } else if (isFilesScript(script)) {
        const std::string text = script == "file-other" ? "Here is the table as a file." : "Here is what I made.";
        events.deltas(text);
        answer["content"] = text;
        answer["status"] = "complete";
        answer["files"] = scriptedFiles(store, script);
        answer["receipt"] = answerReceipt();
        task["status"] = "succeeded";
        task["message"] = answer;
        events.add("receipt", answer["receipt"]).add("message", {{"message", answer}}).add("done", Json::object());
    } else if (script == "error") {
        answer["status"] = "error";
        answer["content"] = "The model could not finish this answer.";
        task["status"] = "failed";
        events.add("error", {{"code", "model_unavailable"}, {"message", "The model could not finish this answer."}})
            .add("done", Json::object());
    } else {
        const std::string intro = script == "device" ? "I'll look at the files on your PC.\n\n"
                                                     : "This takes a few steps; I'll carry on as a task.\n\n";
        events.deltas(intro).add("pending", {{"task_id", taskId}}).add("done", Json::object());
        answer["content"] = intro;
        task["status"] = "reserved";
    }
    // The reader left before the answer was settled: generation stops there, and the answer keeps
    // what was sent, as the reader last saw it (none at all when no text was sent).
    auto sent = std::make_shared<Events>(events);
    stream.onReaderGone = [&service, &store, sent, conversationId = conversation["id"], messageId,
                           taskId](size_t count) {
        if (sent->settledBy(count))
            return;
        std::lock_guard guard(service.stateMutex());
        const std::string text = sent->textOf(count);
        if (Json *c = conversationById(store, conversationId)) {
            Json &messages = (*c)["messages"];
            for (size_t i = 0; i < messages.size(); ++i) {
                if (messages[i]["id"] != messageId)
                    continue;
                if (text.empty()) {
                    messages.erase(messages.begin() + std::ptrdiff_t(i));
                } else {
                    messages[i] = {{"id", messageId}, {"role", "assistant"}, {"content", text}, {"status", "complete"},
                                   {"task_id", taskId}, {"created_at", messages[i]["created_at"]}};
                }
                break;
            }
        }
        for (Json &task : store.tasks) {
            if (task["id"] == taskId) {
                task["status"] = "cancelled";
                task["message"] = nullptr;
            }
        }
    };
    stream.pieces = events.take();
    conversation["messages"].push_back(answer);
    conversation["last_message_at"] = nowText();
    store.tasks.push_back(task);
    service.respond(response, std::move(stream));
}

// The conversation holding the message, and the message's place in it.
std::pair<Json *, size_t> findMessage(AssistantStore &store, const std::string &messageId)
{
    for (Json &conversation : store.conversations) {
        Json &messages = conversation["messages"];
        for (size_t i = 0; i < messages.size(); ++i) {
            if (messages[i]["id"].is_string() && messages[i]["id"] == messageId)
                return {&conversation, i};
        }
    }
    return {nullptr, 0};
}

void messageNotFound(httplib::Response &response)
{
    refuse(response, 404, {{"code", "not_found"}, {"message", "Message not found"}, {"errors", Json::object()}});
}

} // namespace

void answerMessage(DevService &service, AssistantStore &store, Json &conversation, const httplib::Request &request,
                   httplib::Response &response)
{
    const Json body = request.body.empty() ? Json::object() : Json::parse(request.body, nullptr, false);
    if (isBlankContent(body))
        return refuseBlank(response);
    const std::string content = body["content"];
    const std::string script = chooseScript(store, content);
    if (refuseForBilling(script, response))
        return;
    if (refuseForVision(store, body, response))
        return;

    Json user = {{"id", store.newId("msg-")}, {"role", "user"}, {"content", content}, {"status", "complete"},
                 {"attachment_ids", body.value("attachment_ids", Json::array())}, {"created_at", nowText()}};
    if (body.contains("model") && body["model"].is_string())
        conversation["model"] = body["model"];
    conversation["messages"].push_back(user);
    if (conversation["title"].get<std::string>().empty())
        conversation["title"] = content.substr(0, std::min<size_t>(content.size(), 40));
    streamAnswer(service, store, conversation, script, false, response);
}

void answerEdit(DevService &service, AssistantStore &store, Json &conversation, const std::string &messageId,
                const httplib::Request &request, httplib::Response &response)
{
    const Json body = request.body.empty() ? Json::object() : Json::parse(request.body, nullptr, false);
    if (isBlankContent(body))
        return refuseBlank(response);
    Json &messages = conversation["messages"];
    size_t at = messages.size();
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i]["id"].is_string() && messages[i]["id"] == messageId)
            at = i;
    }
    if (at == messages.size())
        return messageNotFound(response);
    if (messages[at]["role"] != "user") {
        return refuse(response, 422, {{"code", "validation_failed"}, {"message", "Only your own messages can be edited."},
                                      {"errors", {{"message_id", Json::array({"Not a user message."})}}}});
    }
    const std::string content = body["content"];
    const std::string script = chooseScript(store, content);
    if (refuseForBilling(script, response))
        return;
    // The edited message stays; every turn after it goes.
    messages[at]["content"] = content;
    messages.erase(messages.begin() + std::ptrdiff_t(at) + 1, messages.end());
    streamAnswer(service, store, conversation, script, false, response);
}

void answerRerun(DevService &service, AssistantStore &store, const std::string &messageId, bool stronger,
                 httplib::Response &response)
{
    const auto [conversation, at] = findMessage(store, messageId);
    if (!conversation)
        return messageNotFound(response);
    Json &messages = (*conversation)["messages"];
    if (messages[at]["role"] == "user") {
        return refuse(response, 422, {{"code", "validation_failed"}, {"message", "Only answers can be run again."},
                                      {"errors", {{"message_id", Json::array({"Not an answer."})}}}});
    }
    // The answer runs again on the user message before it, which chooses the script.
    std::string asked;
    for (size_t i = at; i-- > 0;) {
        if (messages[i]["role"] == "user") {
            asked = messages[i].value("content", std::string());
            break;
        }
    }
    const std::string script = chooseScript(store, asked);
    if (refuseForBilling(script, response))
        return;
    // A regeneration replaces the answer (and anything after it); a stronger retry keeps it.
    if (!stronger)
        messages.erase(messages.begin() + std::ptrdiff_t(at), messages.end());
    streamAnswer(service, store, *conversation, script, stronger, response);
}

Json pollTask(AssistantStore &store, Json &task)
{
    if (!task.contains("_script") || task["status"] == "succeeded" || task["status"] == "failed"
        || task["status"] == "cancelled")
        return wireTask(task);
    const std::string script = task["_script"];
    const int polls = task["_polls"].get<int>() + 1;
    task["_polls"] = polls;
    if (script == "device") {
        stepDeviceTask(store, task);
        return wireTask(task);
    }
    if (polls == 1) {
        task["status"] = "running";
        return wireTask(task);
    }
    if (script == "task") {
        if (polls == 2) {
            task["steps"].push_back(step(2, "tool", "ok", "make_table", "sheets", 310));
            task["files"] = Json::array({{{"id", "file-1"}, {"name", "numbers.csv"}, {"mime", "text/csv"},
                                          {"kind", "file"}, {"expires_at", nullptr}}});
            task["sources"] = Json::array({{{"n", 2}, {"title", "Interest tables"},
                                            {"url", "https://finance.example.org/tables"}, {"site", "finance.example.org"}}});
            return wireTask(task);
        }
        settle(store, task, "succeeded",
               {{"status", "complete"}, {"content", "The table is ready: three years at 5 % end at **1157.63** [2]."},
                {"sources", answerSources()}});
    } else if (script == "task-fail") {
        task["steps"].push_back(step(2, "tool", "error", "make_table", "sheets", 120));
        settle(store, task, "failed",
               {{"status", "error"},
                {"content", "The task failed: the table tool could not make the table, so I stopped here."}});
    } else if (script.rfind("approval", 0) == 0) {
        if (!task["approval"].is_null()) {
            // Every poll delivers the approval anew, as the service does; its expiry is kept.
            task["approval"]["arguments"] = task["_approval"]["arguments"];
        } else if (!task.contains("closed_approval")) {
            Json approval = task["_approval"];
            approval["id"] = store.newId("apr-");
            task["status"] = "awaiting_approval";
            task["steps"].push_back(step(2, "tool", "pending", approval["tool"], approval["server"]));
            task["approval"] = approval;
        }
    }
    return wireTask(task);
}

Json wireTask(const Json &task)
{
    Json out = Json::object();
    for (const auto &[key, value] : task.items()) {
        if (!key.empty() && key[0] != '_' && key != "closed_approval")
            out[key] = value;
    }
    return out;
}

void settleDecidedTask(AssistantStore &store, Json &task, const Json &approval, bool approved)
{
    if (!task.contains("_script"))
        return;
    const std::string tool = approval.value("tool", std::string("the tool"));
    if (!approved) {
        settle(store, task, "cancelled",
               {{"status", "error"}, {"content", "Cancelled: you declined `" + tool + "`, so nothing was changed."}});
        return;
    }
    if (task["_script"] == "device") {
        // Allowed: the write goes to the PC now, and the task ends when the PC has answered it.
        task["status"] = "awaiting_device";
        Json &steps = task["steps"];
        steps[steps.size() - 1]["status"] = "pending";
        steps[steps.size() - 1]["ms"] = 0;
        task["_write"] = addDeviceCall(store, task["_device"].get<std::string>(), "files", approval["tool"],
                                       approval["arguments"]);
        return;
    }
    settle(store, task, "succeeded", {{"status", "complete"}, {"content", std::string("Done: I wrote `") + kNotesFile + "`."}});
}

void installAssistantControlRoute(DevService &service, std::shared_ptr<AssistantStore> store)
{
    DevService *owner = &service;
    service.route("POST", "/api/dev/assistant/next", [owner, store](const httplib::Request &request,
                                                                   httplib::Response &response) {
        const Json body = Json::parse(request.body, nullptr, false);
        const auto &names = assistantScriptNames();
        std::lock_guard guard(owner->stateMutex());
        if (body.is_object() && body.contains("pause_ms") && body["pause_ms"].is_number_integer())
            store->deltaPauseMs = std::max(0, body["pause_ms"].get<int>());
        if (body.is_object() && body.contains("approval") && body["approval"].is_object())
            store->nextApprovals.push_back(body["approval"]);
        if (body.is_object() && body.contains("generate") && body["generate"].is_number_integer()) {
            const int count = std::clamp(body["generate"].get<int>(), 0, 100000);
            response.status = 200;
            response.set_content(Json {{"data", {{"conversation_id", generatedConversation(*store, count)}}}}.dump(),
                                 "application/json");
            return;
        }
        if (body.is_object() && body.contains("script")) {
            const Json &script = body["script"];
            if (!script.is_string() || std::find(names.begin(), names.end(), script.get<std::string>()) == names.end()) {
                refuse(response, 422, {{"code", "validation_failed"}, {"message", "No such script."},
                                       {"errors", {{"script", Json(names)}}}});
                return;
            }
            store->nextScripts.push_back(script);
        }
        response.status = 200;
        response.set_content(Json {{"data", {{"queued", store->nextScripts}, {"pause_ms", store->deltaPauseMs}}}}.dump(),
                             "application/json");
    });
}

} // namespace devservice
