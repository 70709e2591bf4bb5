#pragma once

// The composition root over the stand-in, with the stand-in scripted per route (answers, failures,
// delays), projects laid into its store and the requests that reached it listed.

#include "vexarin_ai/tests/app/app_fixture.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace lumaroq::test {

struct ScriptedAppFixture : AppFixture {
    // The next request on the route gets this answer, after the delay.
    void script(const std::string &method, const std::string &path, int status, std::string body,
                std::chrono::milliseconds delay = {})
    {
        auto response = devservice::ScriptedResponse::json(status, std::move(body));
        response.delay = delay;
        service.queue(method, path, std::move(response));
    }

    // The next request on the route finds the service unavailable.
    void scriptOffline(const std::string &method, const std::string &path, std::chrono::milliseconds delay = {})
    {
        script(method, path, 503, R"({"error":{"code":"unavailable","message":"Down for a moment."}})", delay);
    }

    std::vector<devservice::RecordedRequest> requestsTo(const std::string &method, const std::string &path) const
    {
        std::vector<devservice::RecordedRequest> out;
        for (const auto &r : service.requests()) {
            if (r.method == method && r.path == path)
                out.push_back(r);
        }
        return out;
    }

    // A project in the stand-in's store; its id.
    QString seedProject(const std::string &name, Json files = Json::array(), Json instructions = nullptr)
    {
        std::lock_guard guard(service.stateMutex());
        const long long id = assistant->nextId++;
        assistant->projects.push_back({{"id", id}, {"name", name}, {"instructions", instructions},
                                       {"updated_at", "2026-01-02T03:04:05.000Z"}, {"files", files}});
        return QString::number(id);
    }
};

} // namespace lumaroq::test
