#pragma once

#include <nlohmann/json.hpp>

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devservice {

class DevService;

// The assistant's in-memory state. Records are kept in their wire form, in creation order; every
// access runs under the service's state lock.
struct AssistantStore {
    using Json = nlohmann::ordered_json;

    long long nextId = 1;
    Json me;
    Json settings;
    Json models; // set "picker_enabled" to false to keep the user from choosing
    // What the transcription route answers: "" the transcript below, "unavailable" a 503 without an
    // error code, "insufficient_balance" a 402 with that code.
    std::string transcriptionFailure;
    std::string transcript = " Hello from the stand-in service. ";
    std::vector<Json> projects;      // with their "files"
    // What a project takes: files above the size are refused, and so is a file beyond the count.
    size_t projectFileMaxBytes = 10 * 1024 * 1024;
    size_t projectFileMaxCount = 12;
    std::vector<Json> conversations; // with their "messages"
    // Rows per page of a conversation list (the library, the archive, a project's).
    size_t conversationPageSize = 20;
    // When set, every update and delete of a conversation is refused with this HTTP status and
    // changes nothing, as a service that is down or refuses would.
    int conversationWriteFailure = 0;
    std::vector<Json> memories;
    std::vector<Json> recipes;
    std::vector<Json> connections;   // "_connect": whether the list gives it a connect URL
    std::vector<Json> devices;
    std::map<std::string, std::string> deviceTokens; // device id to its token
    // Tool calls queued for devices, in queue order: the wire form plus "device_id", "state"
    // ("queued", "claimed", "answered" or "expired"), "_expires" (seconds, 0 for none) and, once
    // answered, "result".
    std::vector<Json> deviceCalls;
    // What device calls' expiry is measured against; tests move it.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    std::map<std::string, Json> deviceServers; // device id to the last server list it sent
    std::map<std::string, int> heartbeats;     // device id to heartbeats received
    std::vector<Json> tasks;         // a recipe run waits for the approval of its one step
    // The scripted assistant: scripts chosen for the next messages, and the pause between the
    // pieces of an answer.
    std::deque<std::string> nextScripts;
    std::deque<Json> nextApprovals; // members laid over the next scripted approvals
    int deltaPauseMs = 10;
    std::vector<Json> attachments;   // {"id", "conversation_id", "name", "size"}
    struct File {
        std::string id;
        std::string contentType;
        std::string bytes;
    };
    std::vector<File> files;

    std::string newId(const std::string &prefix = {}) { return prefix + std::to_string(nextId++); }
};

// Installs the assistant endpoints under /api/assistant on a fresh store with a little canned data
// (the account summary, the models, recipes, connections, one generated file and one conversation
// with a first exchange). Every request needs an access token that the service issued and that has
// not run out (DevService::issueAccessToken); the device link needs the device's own token instead.
// Call before the service starts.
std::shared_ptr<AssistantStore> installAssistantRoutes(DevService &service);

} // namespace devservice
