// A small MCP server over standard input and output for the client's tests. It stands in for the
// desktop applications' servers; the test chooses its behaviour with arguments:
//   --log=PATH          appends "start <pid>", "child <pid>", every received line ("in <line>") and
//                       "answered <id>" as a slow call answers
//   --banner            prints lines that are not messages before anything else
//   --eol=lf|crlf|cr    how its lines end
//   --initialize=answer|error|silent
//   --pages=JSON        tools/list results by cursor ("" for the first page)
//   --ignore-stdin      after the handshake, reads no more input and never ends on its own
//   --spawn-child       starts a grandchild that sleeps, so that a tree can be checked
// Tools: echo, slow, reply, bad_utf8, long, env, ask_client, exit, crash, image, pid.
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

std::mutex outputMutex;
std::string eol = "\n";
FILE *logFile = nullptr;

void log(const std::string &line)
{
    std::lock_guard lock(outputMutex);
    if (!logFile)
        return;
    std::fputs(line.c_str(), logFile);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

void sendRaw(const std::string &line)
{
    std::lock_guard lock(outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fwrite(eol.data(), 1, eol.size(), stdout);
    std::fflush(stdout);
}

void send(const Json &message)
{
    sendRaw(message.dump());
}

Json textResult(const std::string &text)
{
    return {{"content", Json::array({{{"type", "text"}, {"text", text}}})}};
}

void answer(const Json &id, const Json &result)
{
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

Json defaultTools()
{
    Json tools = Json::array();
    for (const char *name : {"echo", "slow", "reply", "bad_utf8", "long", "env", "ask_client", "exit", "crash",
                             "image", "pid"}) {
        tools.push_back({{"name", name},
                         {"description", std::string("The ") + name + " tool"},
                         {"inputSchema", {{"type", "object"}}}});
    }
    return {{"tools", tools}};
}

// ask_client: the tools/call waiting for the client's answers to the server's own requests.
std::optional<Json> askingId;
std::vector<std::string> clientAnswers;

void callTool(const Json &id, const std::string &name, const Json &arguments)
{
    if (name == "echo") {
        answer(id, textResult(arguments.value("text", std::string())));
    } else if (name == "slow") {
        // After `ms`, or once the file `until` exists; the answer is in the pipe before its log line.
        const int ms = arguments.value("ms", 1000);
        const std::string until = arguments.value("until", std::string());
        std::thread([id, ms, until] {
            if (until.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            while (!until.empty() && ::access(until.c_str(), F_OK) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answer(id, textResult("slow done"));
            log("answered " + id.dump());
        }).detach();
    } else if (name == "reply") {
        for (const auto &line : arguments.value("lines", Json::array())) {
            std::string text = line.get<std::string>();
            for (auto at = text.find("$ID"); at != std::string::npos; at = text.find("$ID"))
                text.replace(at, 3, id.dump());
            sendRaw(text);
        }
    } else if (name == "bad_utf8") {
        sendRaw("noise \xff\xfe before the answer");
        sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + id.dump()
                + ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"a\xff" "b\"}]}}");
    } else if (name == "long") {
        answer(id, textResult(std::string(arguments.value("size", 1000), 'x')));
    } else if (name == "env") {
        const char *value = std::getenv(arguments.value("name", std::string()).c_str());
        answer(id, textResult(value ? value : "(unset)"));
    } else if (name == "ask_client") {
        askingId = id;
        clientAnswers.clear();
        send({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "ping"}});
        send({{"jsonrpc", "2.0"}, {"id", "s1"}, {"method", "sampling/createMessage"}, {"params", Json::object()}});
        send({{"jsonrpc", "2.0"}, {"method", "notifications/message"}, {"params", {{"level", "info"}}}});
    } else if (name == "exit") {
        std::fflush(stdout);
        std::_Exit(arguments.value("code", 1));
    } else if (name == "crash") {
        std::abort();
    } else if (name == "image") {
        answer(id, {{"content", Json::array({{{"type", "text"}, {"text", "A render"}},
                                             {{"type", "image"}, {"data", "iVBORw0KGgo="}, {"mimeType", "image/png"}}})}});
    } else if (name == "pid") {
        answer(id, textResult(std::to_string(::getpid())));
    } else {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32602}, {"message", "Unknown tool " + name}}}});
    }
}

void spawnChild()
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // Long enough for every check, short enough that a crashed test leaves nothing behind for long.
        ::alarm(60);
        for (;;)
            ::pause();
    }
    log("child " + std::to_string(child));
}

} // namespace

int main(int argc, char **argv)
{
    bool banner = false;
    bool ignoreStdin = false;
    bool withChild = false;
    std::string initialize = "answer";
    Json pages;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const std::string &prefix) -> std::optional<std::string> {
            if (arg.rfind(prefix, 0) == 0)
                return arg.substr(prefix.size());
            return std::nullopt;
        };
        if (auto path = value("--log="))
            logFile = std::fopen(path->c_str(), "a");
        else if (auto ending = value("--eol="))
            eol = *ending == "crlf" ? "\r\n" : *ending == "cr" ? "\r" : "\n";
        else if (auto mode = value("--initialize="))
            initialize = *mode;
        else if (auto json = value("--pages="))
            pages = Json::parse(*json);
        else if (arg == "--banner")
            banner = true;
        else if (arg == "--ignore-stdin")
            ignoreStdin = true;
        else if (arg == "--spawn-child")
            withChild = true;
    }
    log("start " + std::to_string(::getpid()));
    if (withChild)
        spawnChild();
    if (banner) {
        sendRaw("test server 1.0 ready");
        sendRaw("[1, 2, 3]");
        send({{"jsonrpc", "2.0"}, {"method", "notifications/message"}, {"params", {{"level", "info"}}}});
        std::fputs("some diagnostics on standard error\n", stderr);
    }

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        log("in " + line);
        const Json message = Json::parse(line, nullptr, false);
        if (!message.is_object())
            continue;
        const std::string method = message.value("method", std::string());
        const Json id = message.value("id", Json());

        if (method.empty()) { // an answer of the client
            if (askingId) {
                clientAnswers.push_back(line);
                if (clientAnswers.size() == 2) {
                    answer(*askingId, textResult(clientAnswers[0] + "\n" + clientAnswers[1]));
                    askingId.reset();
                }
            }
        } else if (method == "initialize") {
            if (initialize == "error")
                send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32603}, {"message", "Cannot initialise"}}}});
            else if (initialize == "answer")
                answer(id, {{"protocolVersion", "2025-06-18"},
                            {"capabilities", {{"tools", Json::object()}}},
                            {"serverInfo", {{"name", "test-server"}, {"version", "1"}}}});
        } else if (method == "notifications/initialized") {
            if (ignoreStdin) {
                std::signal(SIGTERM, SIG_IGN);
                std::signal(SIGHUP, SIG_IGN);
                std::signal(SIGINT, SIG_IGN);
                std::signal(SIGPIPE, SIG_IGN);
                ::alarm(60);
                for (;;)
                    ::pause();
            }
        } else if (method == "tools/list") {
            if (pages.is_object()) {
                const std::string cursor = message.value("params", Json::object()).value("cursor", std::string());
                if (pages.contains(cursor))
                    answer(id, pages[cursor]);
                else
                    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32602}, {"message", "Bad cursor"}}}});
            } else {
                answer(id, defaultTools());
            }
        } else if (method == "tools/call") {
            const Json params = message.value("params", Json::object());
            callTool(id, params.value("name", std::string()), params.value("arguments", Json::object()));
        } else if (!id.is_null()) {
            send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", "Method not found"}}}});
        }
    }
    return 0;
}
