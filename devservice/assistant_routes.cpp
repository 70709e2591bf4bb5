#include "devservice/assistant_routes.h"

#include "devservice/assistant_script.h"
#include "devservice/dev_service.h"
#include "devservice/device_routes.h"
#include "devservice/model_catalogue.h"
#include "devservice/recipe_tasks.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <initializer_list>
#include <optional>

namespace devservice {

namespace {

using Json = AssistantStore::Json;
using Segments = std::vector<std::string>;

const std::string kPrefix = "/api/assistant/";
// The service keeps only the first part of a long project file's text.
constexpr size_t kProjectFileLimit = 200000;

std::string now()
{
    const std::time_t t = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decodeSegment(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The path's segments after the prefix, each decoded on its own, so that an id holding an encoded
// "/" stays one segment.
Segments segmentsOf(const std::string &target)
{
    Segments out;
    const std::string path = target.substr(0, target.find('?'));
    if (path.rfind(kPrefix, 0) != 0)
        return out;
    size_t start = kPrefix.size();
    while (true) {
        const size_t end = path.find('/', start);
        out.push_back(decodeSegment(path.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// "*" stands for any non-empty segment.
bool is(const Segments &segments, std::initializer_list<const char *> shape)
{
    if (segments.size() != shape.size())
        return false;
    size_t i = 0;
    for (const char *part : shape) {
        const std::string &segment = segments[i++];
        if (std::string(part) == "*" ? segment.empty() : segment != part)
            return false;
    }
    return true;
}

void answer(httplib::Response &response, int status, const Json &data)
{
    response.status = status;
    response.set_content(Json {{"data", data}}.dump(), "application/json");
}

void noContent(httplib::Response &response)
{
    response.status = 204;
}

void fail(httplib::Response &response, int status, const std::string &code, const std::string &message,
          Json errors = Json::object())
{
    Json body = {{"error", {{"code", code}, {"message", message}, {"errors", std::move(errors)}}}};
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void notFound(httplib::Response &response, const std::string &what)
{
    fail(response, 404, "not_found", what + " not found");
}

void invalid(httplib::Response &response, const std::string &field, const std::string &text)
{
    fail(response, 422, "validation_failed", "The given data was invalid.", Json {{field, Json::array({text})}});
}

bool isBlank(const Json &value)
{
    if (!value.is_string())
        return true;
    const auto &s = value.get_ref<const std::string &>();
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// The text form of an id, whether it came as a number or as a text.
std::string idText(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Json *find(std::vector<Json> &records, const std::string &id)
{
    for (auto &record : records) {
        if (idText(record["id"]) == id)
            return &record;
    }
    return nullptr;
}

bool erase(std::vector<Json> &records, const std::string &id)
{
    const auto it = std::find_if(records.begin(), records.end(), [&](Json &r) { return idText(r["id"]) == id; });
    if (it == records.end())
        return false;
    records.erase(it);
    return true;
}

// The JSON body, or none after answering 400 for one that is not a JSON object.
std::optional<Json> bodyOf(const httplib::Request &request, httplib::Response &response)
{
    if (request.body.empty())
        return Json::object();
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        fail(response, 400, "invalid_json", "The body must be a JSON object.");
        return std::nullopt;
    }
    return body;
}

const httplib::MultipartFormData *filePart(const httplib::Request &request, const std::string &name)
{
    const auto it = request.files.find(name);
    return it == request.files.end() ? nullptr : &it->second;
}

class Routes {
public:
    Routes(DevService &service, AssistantStore &store, const httplib::Request &request, httplib::Response &response)
        : service(service)
        , s(store)
        , req(request)
        , res(response)
        , seg(segmentsOf(request.target))
    {
    }

    void dispatch()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"me"}))
            return answer(res, 200, me());
        if (!seg.empty() && seg[0] == "projects")
            return projects();
        if (!seg.empty() && seg[0] == "conversations")
            return conversations();
        if (m == "GET" && is(seg, {"tasks", "*"}))
            return task();
        if (m == "POST" && (is(seg, {"approvals", "*", "approve"}) || is(seg, {"approvals", "*", "reject"})))
            return decide(seg[2] == "approve");
        if (m == "GET" && is(seg, {"files", "*"}))
            return file();
        if (m == "POST" && (is(seg, {"messages", "*", "regenerate"}) || is(seg, {"messages", "*", "stronger"})))
            return answerRerun(service, s, seg[1], seg[2] == "stronger", res);
        if (m == "GET" && is(seg, {"models"}))
            return answer(res, 200, catalogueFor(s));
        if (m == "POST" && is(seg, {"transcriptions"}))
            return transcribe();
        if (!seg.empty() && seg[0] == "connections")
            return connections();
        if (!seg.empty() && seg[0] == "recipes")
            return recipes();
        if (!seg.empty() && seg[0] == "memories")
            return memories();
        if (is(seg, {"settings"}) && (m == "GET" || m == "PATCH"))
            return settings();
        if (!seg.empty() && seg[0] == "devices")
            return devices();
        fail(res, 404, "not_found", "No route for " + m + " " + req.path);
    }

private:
    Json projectOut(const Json &project)
    {
        Json out = project;
        const std::string id = idText(project["id"]);
        out["conversation_count"] = std::count_if(s.conversations.begin(), s.conversations.end(), [&](const Json &c) {
            return !c["project_id"].is_null() && idText(c["project_id"]) == id;
        });
        return out;
    }

    void projects()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"projects"})) {
            Json list = Json::array();
            for (const auto &p : s.projects)
                list.push_back(projectOut(p));
            return answer(res, 200, list);
        }
        if (m == "POST" && is(seg, {"projects"})) {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            if (isBlank((*body)["name"]))
                return invalid(res, "name", "The name is required.");
            Json project = {{"id", s.nextId++}, {"name", (*body)["name"]}, {"instructions", nullptr},
                            {"updated_at", now()}, {"files", Json::array()}};
            s.projects.push_back(project);
            return answer(res, 201, projectOut(project));
        }
        if (seg.size() < 2 || seg[1].empty())
            return notFound(res, "Route");
        Json *project = find(s.projects, seg[1]);
        if (!project)
            return notFound(res, "Project");
        if (m == "GET" && is(seg, {"projects", "*"}))
            return answer(res, 200, projectOut(*project));
        if (m == "PATCH" && is(seg, {"projects", "*"})) {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            if (body->contains("name") && isBlank((*body)["name"]))
                return invalid(res, "name", "The name is required.");
            if (body->contains("instructions") && !(*body)["instructions"].is_null() && !(*body)["instructions"].is_string())
                return invalid(res, "instructions", "The instructions must be a text.");
            if (body->contains("name"))
                (*project)["name"] = (*body)["name"];
            if (body->contains("instructions"))
                (*project)["instructions"] = (*body)["instructions"];
            (*project)["updated_at"] = now();
            return answer(res, 200, projectOut(*project));
        }
        if (m == "DELETE" && is(seg, {"projects", "*"})) {
            for (auto &c : s.conversations) {
                if (!c["project_id"].is_null() && idText(c["project_id"]) == seg[1])
                    c["project_id"] = nullptr;
            }
            erase(s.projects, seg[1]);
            return noContent(res);
        }
        if (m == "POST" && is(seg, {"projects", "*", "files"})) {
            const auto *part = filePart(req, "file");
            if (!part)
                return invalid(res, "file", "A file is required.");
            if (part->content.size() > s.projectFileMaxBytes)
                return fail(res, 413, "file_too_large", "The file is too large for a project.",
                            Json {{"file", Json::array({"The file is too large for a project."})}});
            if ((*project)["files"].size() >= s.projectFileMaxCount)
                return invalid(res, "file", "The project holds as many files as it may.");
            Json file = {{"id", s.newId("pf-")}, {"name", part->filename}, {"size", part->content.size()},
                         {"truncated", part->content.size() > kProjectFileLimit}};
            (*project)["files"].push_back(file);
            (*project)["updated_at"] = now();
            return answer(res, 201, file);
        }
        if (m == "DELETE" && is(seg, {"projects", "*", "files", "*"})) {
            auto &files = (*project)["files"];
            for (auto it = files.begin(); it != files.end(); ++it) {
                if (idText((*it)["id"]) == seg[3]) {
                    files.erase(it);
                    (*project)["updated_at"] = now();
                    return noContent(res);
                }
            }
            return notFound(res, "File");
        }
        notFound(res, "Route");
    }

    static Json summaryOf(const Json &c)
    {
        return {{"id", c["id"]}, {"title", c["title"]}, {"project_id", c["project_id"]},
                {"last_message_at", c["last_message_at"]}, {"pinned", c["pinned"]}, {"archived", c["archived"]}};
    }

    // A project id as a body names it: null, or the id of an existing project (number or text).
    bool projectIdIsValid(const Json &value)
    {
        return value.is_null() || ((value.is_number_integer() || value.is_string()) && find(s.projects, idText(value)));
    }

    Json newConversation(const std::string &title, const Json &projectId, Json messages)
    {
        Json c = {{"id", s.nextId++}, {"title", title}, {"project_id", projectId}, {"model", "auto"},
                  {"pinned", false}, {"archived", false}, {"last_message_at", nullptr}, {"messages", std::move(messages)}};
        if (!c["messages"].empty())
            c["last_message_at"] = now();
        s.conversations.push_back(c);
        return c;
    }

    void listConversations()
    {
        const bool archived = req.get_param_value("archived") == "1";
        const bool byProject = req.has_param("project_id");
        const std::string projectId = req.get_param_value("project_id");
        size_t offset = 0;
        if (req.has_param("cursor")) {
            const std::string cursor = req.get_param_value("cursor");
            if (cursor.empty() || !std::all_of(cursor.begin(), cursor.end(), [](unsigned char c) { return std::isdigit(c); }) || cursor.size() > 9)
                return invalid(res, "cursor", "The cursor is not valid.");
            offset = std::stoul(cursor);
        }
        std::vector<const Json *> matching;
        for (auto it = s.conversations.rbegin(); it != s.conversations.rend(); ++it) {
            const Json &c = *it;
            if (c["archived"].get<bool>() != archived)
                continue;
            if (byProject && (c["project_id"].is_null() || idText(c["project_id"]) != projectId))
                continue;
            matching.push_back(&c);
        }
        // The library lists its pinned conversations first, so that the first page holds them and a
        // refresh, which shows only that page, keeps them in sight. The archive has no pinned part.
        if (!archived) {
            std::stable_partition(matching.begin(), matching.end(), [](const Json *c) {
                const auto pinned = c->find("pinned");
                return pinned != c->end() && *pinned == true;
            });
        }
        Json items = Json::array();
        const size_t pageSize = std::max<size_t>(1, s.conversationPageSize);
        for (size_t i = offset; i < matching.size() && i < offset + pageSize; ++i)
            items.push_back(summaryOf(*matching[i]));
        const Json next = offset + pageSize < matching.size() ? Json(std::to_string(offset + pageSize)) : Json(nullptr);
        answer(res, 200, Json {{"items", items}, {"next_cursor", next}});
    }

    void conversations()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"conversations"}))
            return listConversations();
        if (m == "POST" && is(seg, {"conversations"})) {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            const Json projectId = body->value("project_id", Json(nullptr));
            if (!projectIdIsValid(projectId))
                return invalid(res, "project_id", "No such project.");
            return answer(res, 201, summaryOf(newConversation("", projectId, Json::array())));
        }
        if (seg.size() < 2 || seg[1].empty())
            return notFound(res, "Route");
        Json *c = find(s.conversations, seg[1]);
        if (!c)
            return notFound(res, "Conversation");
        if (m == "GET" && is(seg, {"conversations", "*"})) {
            answer(res, 200, Json {{"id", (*c)["id"]}, {"title", (*c)["title"]}, {"project_id", (*c)["project_id"]},
                                   {"model", (*c)["model"]}, {"messages", (*c)["messages"]}});
            // The server compresses JSON with brotli at its slowest setting: megabytes of messages would
            // take longer than the client's time-out. A type with its charset is sent as it is.
            if (res.body.size() > (1u << 20)) {
                res.headers.erase("Content-Type");
                res.set_header("Content-Type", "application/json; charset=utf-8");
            }
            return;
        }
        if (s.conversationWriteFailure && (m == "PATCH" || m == "DELETE") && is(seg, {"conversations", "*"}))
            return fail(res, s.conversationWriteFailure, "unavailable", "The conversation cannot be changed now.");
        if (m == "PATCH" && is(seg, {"conversations", "*"}))
            return updateConversation(*c);
        if (m == "DELETE" && is(seg, {"conversations", "*"})) {
            erase(s.conversations, seg[1]);
            return noContent(res);
        }
        if (m == "POST" && is(seg, {"conversations", "*", "fork"}))
            return fork(*c);
        if (m == "POST" && is(seg, {"conversations", "*", "undo"}))
            return undo(*c);
        if (m == "POST" && is(seg, {"conversations", "*", "messages"}))
            return answerMessage(service, s, *c, req, res);
        if (m == "POST" && is(seg, {"conversations", "*", "messages", "*", "edit"}))
            return answerEdit(service, s, *c, seg[3], req, res);
        if (m == "POST" && is(seg, {"conversations", "*", "attachments"})) {
            const auto *part = filePart(req, "file");
            if (!part)
                return invalid(res, "file", "A file is required.");
            Json attachment = {{"id", s.newId("att-")}, {"conversation_id", (*c)["id"]}, {"name", part->filename},
                               {"size", part->content.size()}};
            s.attachments.push_back(attachment);
            return answer(res, 201, Json {{"id", attachment["id"]}});
        }
        notFound(res, "Route");
    }

    void updateConversation(Json &c)
    {
        const auto body = bodyOf(req, res);
        if (!body)
            return;
        if (body->contains("title") && !(*body)["title"].is_string())
            return invalid(res, "title", "The title must be a text.");
        for (const char *flag : {"pinned", "archived"}) {
            if (body->contains(flag) && !(*body)[flag].is_boolean())
                return invalid(res, flag, "Must be true or false.");
        }
        if (body->contains("project_id") && !projectIdIsValid((*body)["project_id"]))
            return invalid(res, "project_id", "No such project.");
        for (const char *key : {"title", "pinned", "archived", "project_id"}) {
            if (body->contains(key))
                c[key] = (*body)[key];
        }
        answer(res, 200, summaryOf(c));
    }

    void fork(const Json &c)
    {
        const auto body = bodyOf(req, res);
        if (!body)
            return;
        const Json messageId = body->value("message_id", Json(nullptr));
        Json messages = Json::array();
        bool found = false;
        for (const auto &message : c["messages"]) {
            messages.push_back(message);
            if (!messageId.is_null() && idText(message["id"]) == idText(messageId)) {
                found = true;
                break;
            }
        }
        if (!found)
            return invalid(res, "message_id", "No such message in this conversation.");
        // The branch is told apart from its origin in the library by its title.
        const std::string title = c["title"].get<std::string>();
        const Json copy = newConversation(title.empty() ? title : title + " (branch)", c["project_id"], std::move(messages));
        answer(res, 201, Json {{"id", copy["id"]}});
    }

    void undo(Json &c)
    {
        Json &messages = c["messages"];
        size_t last = messages.size();
        for (size_t i = 0; i < messages.size(); ++i) {
            if (messages[i]["role"] == "user")
                last = i;
        }
        if (last == messages.size())
            return fail(res, 409, "nothing_to_undo", "There is no turn to undo.");
        const Json turn = messages[last];
        messages.erase(messages.begin() + std::ptrdiff_t(last), messages.end());
        answer(res, 200, Json {{"content", turn["content"]}, {"attachment_ids", turn.value("attachment_ids", Json::array())}});
    }

    void task()
    {
        if (Json *t = find(s.tasks, seg[1]))
            return answer(res, 200, isRecipeTask(*t) ? pollRecipeTask(s, *t) : pollTask(s, *t));
        notFound(res, "Task");
    }

    void decide(bool approved)
    {
        for (auto &t : s.tasks) {
            const Json &approval = t["approval"];
            if (approval.is_null() || idText(approval["id"]) != seg[1]) {
                if (t.contains("closed_approval") && t["closed_approval"] == seg[1])
                    return fail(res, 409, "approval_closed", "This approval has already been answered.");
                continue;
            }
            const Json decided = approval;
            t["closed_approval"] = seg[1];
            t["approval"] = nullptr;
            t["status"] = approved ? "succeeded" : "cancelled";
            // The step that waited is the last pending one (a chat task's model step comes first).
            Json &steps = t["steps"];
            for (size_t i = steps.size(); i-- > 0;) {
                if (steps[i].value("status", "") == "pending") {
                    steps[i]["status"] = approved ? "ok" : "error";
                    steps[i]["ms"] = approved ? 420 : 0;
                    break;
                }
            }
            if (isRecipeTask(t))
                settleRecipeDecision(s, t, approved);
            else
                settleDecidedTask(s, t, decided, approved);
            return answer(res, 200, wireTask(t));
        }
        notFound(res, "Approval");
    }

    void file()
    {
        for (const auto &f : s.files) {
            if (f.id == seg[1]) {
                res.status = 200;
                res.set_content(f.bytes, f.contentType);
                return;
            }
        }
        notFound(res, "File");
    }

    void transcribe()
    {
        const auto *part = filePart(req, "audio");
        if (!part || part->content.empty())
            return invalid(res, "audio", "A recording is required.");
        if (s.transcriptionFailure == "unavailable") {
            // As a gateway in front of the recogniser answers: no error code of the service's own.
            res.status = 503;
            res.set_content(R"({"message":"Service Unavailable"})", "application/json");
            return;
        }
        if (s.transcriptionFailure == "insufficient_balance")
            return fail(res, 402, "insufficient_balance", "Your balance is too low.");
        answer(res, 200, Json {{"text", s.transcript}});
    }

    void connections()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"connections"})) {
            // Where the user would authorise a connection; the host is the one the client asked.
            Json list = Json::array();
            for (const auto &c : s.connections) {
                Json out = Json::object();
                for (const auto &[key, value] : c.items()) {
                    if (key[0] != '_')
                        out[key] = value;
                }
                if (c.value("_connect", false))
                    out["connect_url"] = "http://" + req.get_header_value("Host") + "/connect/" + c["server"].get<std::string>();
                list.push_back(out);
            }
            return answer(res, 200, list);
        }
        if (m == "DELETE" && is(seg, {"connections", "*"})) {
            for (auto &c : s.connections) {
                if (c["server"] == seg[1]) {
                    c["status"] = "not_connected";
                    return noContent(res);
                }
            }
            return notFound(res, "Connection");
        }
        notFound(res, "Route");
    }

    void recipes()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"recipes"}))
            return answer(res, 200, wireRecipes(s.recipes));
        if (!(m == "POST" && is(seg, {"recipes", "*", "run"})))
            return notFound(res, "Route");
        Json *recipe = find(s.recipes, seg[1]);
        if (!recipe)
            return notFound(res, "Recipe");
        const auto body = bodyOf(req, res);
        if (!body)
            return;
        const Json params = body->value("params", Json::object());
        if (!params.is_object())
            return invalid(res, "params", "The parameters must be an object.");
        const Json text = body->value("text", Json());
        if (!text.is_null() && !text.is_string())
            return invalid(res, "text", "The text must be a text.");
        const Json declared = recipe->value("params", Json::object());
        if (declared.is_object()) {
            for (const auto &[name, param] : declared.items()) {
                if (param.is_object() && param.value("required", false) && !params.contains(name))
                    return invalid(res, "params." + name, "This parameter is required.");
            }
        }
        answer(res, 201, startRecipeTask(s, *recipe, params, text));
    }

    void memories()
    {
        const std::string &m = req.method;
        if (m == "GET" && is(seg, {"memories"}))
            return answer(res, 200, Json {{"items", s.memories}});
        if (m == "POST" && is(seg, {"memories"})) {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            if (isBlank((*body)["text"]))
                return invalid(res, "text", "The text is required.");
            Json memory = {{"id", s.newId("mem-")}, {"text", (*body)["text"]}};
            s.memories.push_back(memory);
            return answer(res, 201, memory);
        }
        if (seg.size() != 2 || seg[1].empty())
            return notFound(res, "Route");
        Json *memory = find(s.memories, seg[1]);
        if (!memory)
            return notFound(res, "Memory");
        if (m == "PATCH") {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            if (isBlank((*body)["text"]))
                return invalid(res, "text", "The text is required.");
            (*memory)["text"] = (*body)["text"];
            return answer(res, 200, *memory);
        }
        if (m == "DELETE") {
            erase(s.memories, seg[1]);
            return noContent(res);
        }
        notFound(res, "Route");
    }

    void settings()
    {
        if (req.method == "PATCH") {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            for (const auto &[key, value] : body->items()) {
                if (!s.settings.contains(key))
                    return invalid(res, key, "Unknown setting.");
                if (!value.is_boolean())
                    return invalid(res, key, "Must be true or false.");
            }
            for (const auto &[key, value] : body->items())
                s.settings[key] = value;
        }
        answer(res, 200, s.settings);
    }

    void devices()
    {
        const std::string &m = req.method;
        if (m == "POST" && is(seg, {"devices"})) {
            const auto body = bodyOf(req, res);
            if (!body)
                return;
            if (isBlank((*body)["name"]))
                return invalid(res, "name", "The device name is required.");
            Json device = {{"id", s.newId("dev-")}, {"name", (*body)["name"]},
                           {"platform", body->value("platform", Json("windows"))}};
            s.devices.push_back(device);
            const std::string token = "devtok-" + randomHex(16);
            s.deviceTokens[device["id"].get<std::string>()] = token;
            return answer(res, 201, Json {{"device", device}, {"token", token}});
        }
        if (m == "DELETE" && is(seg, {"devices", "*"})) {
            if (!erase(s.devices, seg[1]))
                return notFound(res, "Device");
            s.deviceTokens.erase(seg[1]);
            std::erase_if(s.deviceCalls, [&](const Json &call) { return call["device_id"] == seg[1]; });
            return noContent(res);
        }
        notFound(res, "Route");
    }

    // The summary of the signed-in account: its own name and address when the account routes know
    // it, else the seeded user (a token that a test issued for an account of its own).
    Json me() const
    {
        Json summary = s.me;
        if (const auto profile = service.profileOf(service.accountOf(req))) {
            summary["user"]["name"] = profile->name;
            summary["user"]["email"] = profile->email;
        }
        return summary;
    }

    DevService &service;
    AssistantStore &s;
    const httplib::Request &req;
    httplib::Response &res;
    const Segments seg;
};

void seed(AssistantStore &s)
{
    s.me = {{"user", {{"name", "Ada Example"}, {"email", "ada@example.org"}}},
            {"tenant", {{"name", "Example Works"}}},
            {"balance", {{"reserved_eur", 0.0}, {"available_eur", 12.5}, {"free_eur", 1.0},
                         {"free_daily_left_eur", 0.25}, {"plan_eur", nullptr}, {"topup_eur", 12.5}}},
            {"plan", {{"code", "free"}, {"status", "active"}, {"period_end", nullptr}}},
            {"features", {{"recipes", true}}}};
    s.settings = {{"memory", true}, {"eu_only", false}, {"content_learning", false}};
    // The makers take turns, so that the picker's grouping by first appearance shows.
    s.models = {{"picker_enabled", true},
                {"items", Json::array({
                              {{"key", "vx-fast"}, {"maker", "Vexarin"}, {"model", "Vexarin Fast"}, {"vision", true},
                               {"tools", true}, {"input_eur_per_1m", 0.2}, {"output_eur_per_1m", 0.8}, {"_eu", true}},
                              {{"key", "nord-text"}, {"maker", "Nordlicht"}, {"model", "Nordlicht Text"}, {"vision", false},
                               {"tools", false}, {"input_eur_per_1m", 0.1}, {"output_eur_per_1m", 0.3}, {"_eu", true}},
                              {{"key", "vx-strong"}, {"maker", "Vexarin"}, {"model", "Vexarin Strong"}, {"vision", true},
                               {"tools", true}, {"input_eur_per_1m", 2.5}, {"output_eur_per_1m", 10.0}},
                              {{"key", "nord-lens"}, {"maker", "Nordlicht"}, {"model", ""}, {"vision", true},
                               {"tools", false}, {"input_eur_per_1m", 0.004}, {"output_eur_per_1m", 0.012}},
                          })}};
    s.recipes = {
        {{"id", "rcp-summary"}, {"name", "Summarise a web page"}, {"description", "Reads a page and writes a short summary."},
         {"params", {{"url", {{"type", "string"}, {"description", "Address of the page"}, {"required", true}}},
                     {"words", {{"type", "number"}, {"description", "Length in words"}, {"required", false}}}}},
         {"runs", 0}, {"last_run_at", nullptr}},
        {{"id", "rcp-digest"}, {"name", "Morning digest"}, {"description", "Collects today's mail and calendar."},
         {"params", {{"include_calendar", {{"type", "boolean"}, {"description", "Also the calendar"}, {"required", false}}}}},
         {"runs", 3}, {"last_run_at", "2026-12-14T07:30:00.000Z"}, {"_run", "steps"}},
        // No parameters: the run sheet offers its free-text field.
        {{"id", "rcp-plan"}, {"name", "Plan my week"}, {"runs", 0}, {"last_run_at", nullptr}, {"_run", "instant"}},
    };
    // Every status, with and without a place to authorise it.
    s.connections = {
        {{"server", "mail"}, {"name", "Mail"}, {"status", "active"}, {"connect_url", ""}, {"_connect", false}},
        {{"server", "calendar"}, {"name", "Calendar"}, {"status", "needs_reauth"}, {"connect_url", ""}, {"_connect", true}},
        {{"server", "drive"}, {"name", "Drive"}, {"status", "not_connected"}, {"connect_url", ""}, {"_connect", true}},
        {{"server", "web"}, {"name", "Web pages"}, {"status", "active"}, {"connect_url", ""}, {"_connect", true}},
        {{"server", "notes"}, {"name", "Notes"}, {"status", "revoked"}, {"connect_url", ""}, {"_connect", true}},
        {{"server", "sheets"}, {"name", ""}, {"status", "revoked"}, {"connect_url", ""}, {"_connect", false}},
        {{"server", "crm"}, {"name", "Customers"}, {"status", "not_connected"}, {"connect_url", nullptr}, {"_connect", false}},
    };
    s.files.push_back({"file-1", "text/plain; charset=utf-8", "Quarterly numbers\n1,2,3\n"});
    s.conversations.push_back({{"id", s.nextId++}, {"title", "Welcome"}, {"project_id", nullptr}, {"model", "auto"},
                               {"pinned", false}, {"archived", false}, {"last_message_at", now()},
                               {"messages", Json::array({
                                                {{"id", "msg-1"}, {"role", "user"}, {"content", "What can you do?"},
                                                 {"created_at", now()}},
                                                {{"id", "msg-2"}, {"role", "assistant"}, {"status", "done"},
                                                 {"content", "I answer questions, write and run recipes, and work with files on your PC."},
                                                 {"created_at", now()}},
                                            })}});
}

} // namespace

std::shared_ptr<AssistantStore> installAssistantRoutes(DevService &service)
{
    auto store = std::make_shared<AssistantStore>();
    seed(*store);
    DevService *owner = &service;
    auto handler = [store, owner](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard guard(owner->stateMutex());
        // The device link speaks with the device's own token, which its routes check.
        if (handleDeviceLink(*store, request, response, segmentsOf(request.target)))
            return;
        if (owner->accountOf(request).empty())
            return fail(response, 401, "unauthenticated", "Sign in to continue.");
        Routes(*owner, *store, request, response).dispatch();
    };
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        service.route(method, "/api/assistant/.*", handler);
    // Where a connect URL leads: the authorisation succeeds at once and the browser is sent back to
    // the program, as the service's own pages end.
    service.route("GET", "/connect/.*", [store, owner](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard guard(owner->stateMutex());
        const std::string server = request.path.substr(std::string("/connect/").size());
        for (auto &c : store->connections) {
            if (c["server"] == server) {
                c["status"] = "active";
                response.status = 302;
                response.set_header("Location", "vexarin-ai://connections/done?server=" + server + "&status=connected");
                return;
            }
        }
        response.status = 404;
    });
    return store;
}

} // namespace devservice
