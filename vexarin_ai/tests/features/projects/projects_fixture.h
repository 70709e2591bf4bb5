#pragma once

// The account's projects over the in-process stand-in: projects and conversations laid into its
// store, answers scripted per route, and the requests that reached it counted.

#include "vexarin_ai/tests/support/scripted_app_fixture.h"

#include "vexarin_ai/features/projects/projects_controller.h"

#include <QSignalSpy>

#include <string>
#include <vector>

namespace lumaroq::test {

using namespace std::chrono_literals;

struct ProjectsFixture : ScriptedAppFixture {
    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
    }

    static Json file(const std::string &id, const std::string &name, long long size, bool truncated = false)
    {
        return {{"id", id}, {"name", name}, {"size", size}, {"truncated", truncated}};
    }

    // Conversations in the project, the last one the newest (the stand-in lists newest first).
    void seedConversations(const QString &projectId, int count, const std::string &prefix = "Chat ")
    {
        std::lock_guard guard(service.stateMutex());
        for (int i = 0; i < count; ++i) {
            assistant->conversations.push_back(
                {{"id", assistant->nextId++}, {"title", prefix + std::to_string(i + 1)},
                 {"project_id", projectId.toLongLong()}, {"model", "auto"}, {"pinned", false}, {"archived", false},
                 {"last_message_at", nullptr}, {"messages", Json::array()}});
        }
    }

    Json storedProject(const QString &id)
    {
        std::lock_guard guard(service.stateMutex());
        for (const Json &p : assistant->projects) {
            if (std::to_string(p["id"].get<long long>()) == id.toStdString())
                return p;
        }
        return nullptr;
    }

    static std::string projectPath(const QString &id) { return "/api/assistant/projects/" + id.toStdString(); }

    static QStringList idsOf(const QList<Project> &projects)
    {
        QStringList out;
        for (const Project &p : projects)
            out.append(p.id);
        return out;
    }

    static QStringList fileIdsOf(const std::optional<Project> &project)
    {
        QStringList out;
        if (project) {
            for (const ProjectFile &f : project->files)
                out.append(f.id);
        }
        return out;
    }
};

} // namespace lumaroq::test
