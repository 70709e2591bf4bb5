#pragma once

// The saved notes and the assistant switches over the in-process stand-in: notes laid into its
// store, answers scripted per route, and the requests that reached it counted.

#include "vexarin_ai/tests/support/app_fixture.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace lumaroq::test {

using namespace std::chrono_literals;

struct SettingsFixture : AppFixture {
    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
    }

    // Notes "mem-1" … "mem-<count>" with texts "Note 1" …, in that order.
    void seedNotes(int count)
    {
        std::lock_guard guard(service.stateMutex());
        for (int i = 1; i <= count; ++i)
            assistant->memories.push_back({{"id", "mem-" + std::to_string(i)}, {"text", "Note " + std::to_string(i)}});
    }

    Json storedSettings()
    {
        std::lock_guard guard(service.stateMutex());
        return assistant->settings;
    }

    void setStored(const char *key, bool on)
    {
        std::lock_guard guard(service.stateMutex());
        assistant->settings[key] = on;
    }

    QStringList storedNoteIds()
    {
        std::lock_guard guard(service.stateMutex());
        QStringList out;
        for (const Json &m : assistant->memories)
            out.append(QString::fromStdString(m["id"].get<std::string>()));
        return out;
    }

    static std::string notePath(const char *id) { return std::string("/api/assistant/memories/") + id; }
    static constexpr const char *notesPath = "/api/assistant/memories";
    static constexpr const char *settingsPath = "/api/assistant/settings";
    static constexpr const char *modelsPath = "/api/assistant/models";

    template<class Items>
    static QStringList idsOf(const Items &notes)
    {
        QStringList out;
        for (const auto &m : notes)
            out.append(m.id);
        return out;
    }
};

} // namespace lumaroq::test
