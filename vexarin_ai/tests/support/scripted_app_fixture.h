#pragma once

// The composition root over the stand-in (scripted per route by AppFixture), with projects laid into
// its store.

#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <mutex>
#include <string>

namespace lumaroq::test {

struct ScriptedAppFixture : AppFixture {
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
