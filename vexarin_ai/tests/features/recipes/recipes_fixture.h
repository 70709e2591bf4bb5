#pragma once

// A signed-in account against the stand-in, with its summary and connection names, and what the
// recipe tests ask of the stand-in: scripts for the next runs and the requests that arrived.

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/connections/connection_directory.h"

#include "vexarin_ai/tests/support/app_fixture.h"

#include <QWidget>

#include <memory>
#include <string>

namespace lumaroq::test {

struct RecipesFixture : AppFixture {
    std::unique_ptr<MeController> me;
    std::unique_ptr<ConnectionDirectory> directory;
    std::unique_ptr<QWidget> window;

    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
        me = std::make_unique<MeController>(services->api());
        directory = std::make_unique<ConnectionDirectory>(services->api());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        directory.reset();
        me.reset();
        AppFixture::TearDown();
    }

    // The stand-in's script for the recipe's later runs ("approval", "steps", "instant", "fail").
    void scriptRuns(const std::string &recipe, const std::string &name)
    {
        std::lock_guard guard(service.stateMutex());
        for (auto &r : assistant->recipes) {
            if (r["id"] == recipe)
                r["_run"] = name;
        }
    }

    // A recipe as the stand-in would list it.
    static Recipe recipeOf(const char *json) { return Recipe::fromJson(Json::parse(json)); }

    void queue(const char *method, const std::string &path, int status, std::string body,
               std::chrono::milliseconds delay = {})
    {
        auto response = devservice::ScriptedResponse::json(status, std::move(body));
        response.delay = delay;
        service.queue(method, path, std::move(response));
    }

    size_t requestsTo(const std::string &method, const std::string &pathStart) const
    {
        size_t n = 0;
        for (const auto &r : service.requests())
            n += r.method == method && r.path.rfind(pathStart, 0) == 0;
        return n;
    }

    // The body of the last request of that method to that path, parsed; null when none came.
    Json lastBody(const std::string &method, const std::string &path) const
    {
        Json body;
        for (const auto &r : service.requests()) {
            if (r.method == method && r.path == path)
                body = r.body.empty() ? Json::object() : Json::parse(r.body);
        }
        return body;
    }
};

} // namespace lumaroq::test
