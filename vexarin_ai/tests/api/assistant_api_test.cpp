#include "vexarin_ai/tests/support/assistant_api_fixture.h"

#include "vexarin_ai/api/assistant_paths.h"

using namespace lumaroq;
using namespace lumaroq::test;

namespace {

using Operation = std::function<QCoro::Task<>(AssistantApi &)>;

struct AssistantApiTest : AssistantApiFixture {};

} // namespace

TEST_F(AssistantApiTest, SendsEachOperationAsTheServiceExpects)
{
    struct Case {
        const char *why;
        Operation run;
        const char *method;
        const char *target;
        const char *body; // "" for none
    };
    const Json recipeParams = Json::parse(R"({"url":"https://example.org","words":50})");
    const Case cases[] = {
        {"me", [](AssistantApi &a) { return discard(a.me()); }, "GET", "/api/assistant/me", ""},
        {"projects", [](AssistantApi &a) { return discard(a.projects()); }, "GET", "/api/assistant/projects", ""},
        {"project", [](AssistantApi &a) { return discard(a.project("7")); }, "GET", "/api/assistant/projects/7", ""},
        {"createProject", [](AssistantApi &a) { return discard(a.createProject("Atlas")); }, "POST",
         "/api/assistant/projects", R"({"name":"Atlas"})"},
        {"updateProject with both, in order",
         [](AssistantApi &a) { return discard(a.updateProject("7", QStringLiteral("Atlas"), QStringLiteral("Be brief"))); },
         "PATCH", "/api/assistant/projects/7", R"({"name":"Atlas","instructions":"Be brief"})"},
        {"updateProject with instructions of white space clears them",
         [](AssistantApi &a) { return discard(a.updateProject("7", std::nullopt, QStringLiteral(" \n\t"))); }, "PATCH",
         "/api/assistant/projects/7", R"({"instructions":null})"},
        {"updateProject without instructions sends no key",
         [](AssistantApi &a) { return discard(a.updateProject("7", QStringLiteral("Atlas"))); }, "PATCH",
         "/api/assistant/projects/7", R"({"name":"Atlas"})"},
        {"updateProject with instructions that keep their spaces",
         [](AssistantApi &a) { return discard(a.updateProject("7", std::nullopt, QStringLiteral(" Be brief "))); },
         "PATCH", "/api/assistant/projects/7", R"({"instructions":" Be brief "})"},
        {"deleteProject", [](AssistantApi &a) { return discard(a.deleteProject("7")); }, "DELETE",
         "/api/assistant/projects/7", ""},
        {"deleteProjectFile", [](AssistantApi &a) { return discard(a.deleteProjectFile("7", "pf-3")); }, "DELETE",
         "/api/assistant/projects/7/files/pf-3", ""},
        {"conversations sends no query by default", [](AssistantApi &a) { return discard(a.conversations()); }, "GET",
         "/api/assistant/conversations", ""},
        {"conversations with every input; the project id as it is",
         [](AssistantApi &a) { return discard(a.conversations(QStringLiteral("c-2"), true, QStringLiteral("42"))); },
         "GET", "/api/assistant/conversations?cursor=c-2&archived=1&project_id=42", ""},
        {"conversations never sends archived=0",
         [](AssistantApi &a) { return discard(a.conversations(std::nullopt, false, QStringLiteral("p-1"))); }, "GET",
         "/api/assistant/conversations?project_id=p-1", ""},
        {"conversation", [](AssistantApi &a) { return discard(a.conversation("9")); }, "GET",
         "/api/assistant/conversations/9", ""},
        {"createConversation without a project sends no body",
         [](AssistantApi &a) { return discard(a.createConversation()); }, "POST", "/api/assistant/conversations", ""},
        {"a numeric project id goes as a number",
         [](AssistantApi &a) { return discard(a.createConversation(QStringLiteral("42"))); }, "POST",
         "/api/assistant/conversations", R"({"project_id":42})"},
        {"a negative one too", [](AssistantApi &a) { return discard(a.createConversation(QStringLiteral("-3"))); },
         "POST", "/api/assistant/conversations", R"({"project_id":-3})"},
        {"a project id with letters goes as a text",
         [](AssistantApi &a) { return discard(a.createConversation(QStringLiteral("p-7"))); }, "POST",
         "/api/assistant/conversations", R"({"project_id":"p-7"})"},
        {"so does one with a space", [](AssistantApi &a) { return discard(a.createConversation(QStringLiteral(" 42"))); },
         "POST", "/api/assistant/conversations", R"({"project_id":" 42"})"},
        {"and one beyond 64 bits, which a number would change",
         [](AssistantApi &a) { return discard(a.createConversation(QStringLiteral("99999999999999999999"))); }, "POST",
         "/api/assistant/conversations", R"({"project_id":"99999999999999999999"})"},
        {"updateConversation with nothing sends an empty object",
         [](AssistantApi &a) { return discard(a.updateConversation("9")); }, "PATCH", "/api/assistant/conversations/9",
         "{}"},
        {"updateConversation with everything, in order",
         [](AssistantApi &a) { return discard(a.updateConversation("9", QStringLiteral("Plans"), true, false)); },
         "PATCH", "/api/assistant/conversations/9", R"({"title":"Plans","pinned":true,"archived":false})"},
        {"updateConversation with one flag",
         [](AssistantApi &a) { return discard(a.updateConversation("9", std::nullopt, std::nullopt, true)); }, "PATCH",
         "/api/assistant/conversations/9", R"({"archived":true})"},
        {"moveConversation out of every project",
         [](AssistantApi &a) { return discard(a.moveConversation("9", std::nullopt)); }, "PATCH",
         "/api/assistant/conversations/9", R"({"project_id":null})"},
        {"moveConversation into a project",
         [](AssistantApi &a) { return discard(a.moveConversation("9", QStringLiteral("42"))); }, "PATCH",
         "/api/assistant/conversations/9", R"({"project_id":42})"},
        {"deleteConversation", [](AssistantApi &a) { return discard(a.deleteConversation("9")); }, "DELETE",
         "/api/assistant/conversations/9", ""},
        {"forkConversation", [](AssistantApi &a) { return discard(a.forkConversation("9", "msg-4")); }, "POST",
         "/api/assistant/conversations/9/fork", R"({"message_id":"msg-4"})"},
        {"undoLastTurn sends no body", [](AssistantApi &a) { return discard(a.undoLastTurn("9")); }, "POST",
         "/api/assistant/conversations/9/undo", ""},
        {"task", [](AssistantApi &a) { return discard(a.task("task-1")); }, "GET", "/api/assistant/tasks/task-1", ""},
        {"approve sends no body", [](AssistantApi &a) { return discard(a.approve("apr-1")); }, "POST",
         "/api/assistant/approvals/apr-1/approve", ""},
        {"reject sends no body", [](AssistantApi &a) { return discard(a.reject("apr-1")); }, "POST",
         "/api/assistant/approvals/apr-1/reject", ""},
        {"fileBytes", [](AssistantApi &a) { return discard(a.fileBytes("file-1")); }, "GET",
         "/api/assistant/files/file-1", ""},
        {"models", [](AssistantApi &a) { return discard(a.models()); }, "GET", "/api/assistant/models", ""},
        {"connections", [](AssistantApi &a) { return discard(a.connections()); }, "GET", "/api/assistant/connections",
         ""},
        {"disconnect", [](AssistantApi &a) { return discard(a.disconnect("mail")); }, "DELETE",
         "/api/assistant/connections/mail", ""},
        {"recipes", [](AssistantApi &a) { return discard(a.recipes()); }, "GET", "/api/assistant/recipes", ""},
        {"runRecipe without inputs sends an empty object", [](AssistantApi &a) { return discard(a.runRecipe("rcp-1")); },
         "POST", "/api/assistant/recipes/rcp-1/run", "{}"},
        {"runRecipe with empty params and text sends an empty object",
         [](AssistantApi &a) { return discard(a.runRecipe("rcp-1", Json::object(), QString())); }, "POST",
         "/api/assistant/recipes/rcp-1/run", "{}"},
        {"runRecipe keeps the order of its params",
         [recipeParams](AssistantApi &a) { return discard(a.runRecipe("rcp-1", recipeParams, QStringLiteral("go"))); },
         "POST", "/api/assistant/recipes/rcp-1/run", R"({"params":{"url":"https://example.org","words":50},"text":"go"})"},
        {"memories", [](AssistantApi &a) { return discard(a.memories()); }, "GET", "/api/assistant/memories", ""},
        {"createMemory", [](AssistantApi &a) { return discard(a.createMemory("Likes tea")); }, "POST",
         "/api/assistant/memories", R"({"text":"Likes tea"})"},
        {"updateMemory", [](AssistantApi &a) { return discard(a.updateMemory("mem-1", "Likes green tea")); }, "PATCH",
         "/api/assistant/memories/mem-1", R"({"text":"Likes green tea"})"},
        {"deleteMemory", [](AssistantApi &a) { return discard(a.deleteMemory("mem-1")); }, "DELETE",
         "/api/assistant/memories/mem-1", ""},
        {"settings", [](AssistantApi &a) { return discard(a.settings()); }, "GET", "/api/assistant/settings", ""},
        {"updateSettings with nothing", [](AssistantApi &a) { return discard(a.updateSettings()); }, "PATCH",
         "/api/assistant/settings", "{}"},
        {"updateSettings with everything, in order",
         [](AssistantApi &a) { return discard(a.updateSettings(true, false, true)); }, "PATCH",
         "/api/assistant/settings", R"({"eu_only":true,"content_learning":false,"memory":true})"},
        {"updateSettings with one switch",
         [](AssistantApi &a) { return discard(a.updateSettings(std::nullopt, std::nullopt, false)); }, "PATCH",
         "/api/assistant/settings", R"({"memory":false})"},
        {"registerDevice", [](AssistantApi &a) { return discard(a.registerDevice("DESK-1")); }, "POST",
         "/api/assistant/devices", R"({"name":"DESK-1","platform":"windows"})"},
        {"deleteDevice", [](AssistantApi &a) { return discard(a.deleteDevice("dev-1")); }, "DELETE",
         "/api/assistant/devices/dev-1", ""},
    };
    language = QStringLiteral("fi");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service.clearRequests();
        const std::string target = c.target;
        script(c.method, target.substr(0, target.find('?')), 200, R"({"data":{}})");
        await(c.run(*api));
        ASSERT_EQ(service.requestCount(), 1u);
        const auto r = request(0);
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_EQ(r.header("Accept-Language"), "fi");
        if (*c.body) {
            EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
        } else {
            EXPECT_FALSE(r.hasHeader("Content-Type")) << r.header("Content-Type");
        }
    }
}

TEST_F(AssistantApiTest, UploadsSendOneFilePartAndNoFields)
{
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
    const QByteArray wav("RIFF\0\0\0\0WAVE", 12);
    const QString projectId = await(api->createProject("Atlas")).id;
    service.clearRequests();

    struct Case {
        const char *why;
        Operation run;
        const std::string target;
        const char *part;
        const char *fileName;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a project file",
         [&](AssistantApi &a) {
             return checked(a.uploadProjectFile(projectId, "# Notes\n", QStringLiteral("notes v2.md")),
                            [](const ProjectFile &file) {
                                EXPECT_EQ(file.name, "notes v2.md");
                                EXPECT_EQ(file.size, 8);
                            });
         },
         "/api/assistant/projects/" + projectId.toStdString() + "/files", "file", "notes v2.md", "# Notes\n"},
        {"an attachment",
         [&](AssistantApi &a) {
             return checked(a.uploadAttachment("1", png, QStringLiteral("cat.png")), [](const Attachment &attachment) {
                 EXPECT_TRUE(attachment.id.startsWith("att-")) << attachment.id.toStdString();
             });
         },
         "/api/assistant/conversations/1/attachments", "file", "cat.png", png},
        {"a recording",
         [&](AssistantApi &a) {
             return checked(a.transcribe(wav, QStringLiteral("voice.wav")), [](const Transcription &heard) {
                 EXPECT_EQ(heard.text, "Hello from the stand-in service.") << "trimmed";
             });
         },
         "/api/assistant/transcriptions", "audio", "voice.wav", wav},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service.clearRequests();
        await(c.run(*api));
        ASSERT_EQ(service.requestCount(), 1u);
        const auto r = request(0);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r.header("Content-Type");
        EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
        ASSERT_EQ(r.files.size(), 1u) << "one file part and no text fields";
        EXPECT_EQ(r.files[0].name, c.part);
        EXPECT_EQ(r.files[0].filename, c.fileName);
        EXPECT_EQ(r.files[0].contentType, "application/octet-stream");
        EXPECT_EQ(r.files[0].content, c.bytes.toStdString());
    }
}

TEST_F(AssistantApiTest, PutsEachIdIntoOneEncodedSegment)
{
    struct Case {
        const char *why;
        Operation run;
        const char *target;
    };
    const Case cases[] = {
        {"slash, question mark, space, hash and a non-ASCII letter",
         [](AssistantApi &a) { return discard(a.project(QStringLiteral("a/b?c d#é"))); },
         "/api/assistant/projects/a%2Fb%3Fc%20d%23%C3%A9"},
        {"the marks a URI component keeps as they are",
         [](AssistantApi &a) { return discard(a.project(QStringLiteral("k-_.!~*'()"))); },
         "/api/assistant/projects/k-_.!~*'()"},
        {"both ids of a file path", [](AssistantApi &a) { return discard(a.deleteProjectFile("p/1", "../f")); },
         "/api/assistant/projects/p%2F1/files/..%2Ff"},
        {"an approval that tries to end the path",
         [](AssistantApi &a) { return discard(a.approve(QStringLiteral("x?y=1"))); },
         "/api/assistant/approvals/x%3Fy%3D1/approve"},
        {"a percent sign, so that nothing is decoded twice",
         [](AssistantApi &a) { return discard(a.fileBytes(QStringLiteral("%2E%2E"))); },
         "/api/assistant/files/%252E%252E"},
        {"a server name with an ampersand",
         [](AssistantApi &a) { return discard(a.disconnect(QStringLiteral("x&y"))); },
         "/api/assistant/connections/x%26y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service.clearRequests();
        try {
            await(c.run(*api));
        } catch (const VexarinApiException &) {
            // The stand-in knows none of these; only the request matters here.
        }
        ASSERT_EQ(service.requestCount(), 1u);
        EXPECT_EQ(request(0).target, c.target);
    }
}

TEST_F(AssistantApiTest, RefusesIdsThatWouldNameAnotherResource)
{
    // The HTTP client sends "%2E" as "." and resolves dot segments away, so "/projects/.." would
    // reach "/api/assistant"; an empty id would name the collection.
    struct Case {
        const char *why;
        Operation run;
    };
    const Case cases[] = {
        {"a project of ..", [](AssistantApi &a) { return discard(a.deleteProject(QStringLiteral(".."))); }},
        {"a project of .", [](AssistantApi &a) { return discard(a.project(QStringLiteral("."))); }},
        {"an empty conversation", [](AssistantApi &a) { return discard(a.deleteConversation(QString())); }},
        {"the second id of a path", [](AssistantApi &a) { return discard(a.deleteProjectFile("7", "..")); }},
        {"an approval", [](AssistantApi &a) { return discard(a.approve(QStringLiteral(".."))); }},
        {"a file", [](AssistantApi &a) { return discard(a.fileBytes(QStringLiteral("."))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service.clearRequests();
        EXPECT_THROW(await(c.run(*api)), VexarinArgumentError);
        EXPECT_EQ(service.requestCount(), 0u);
    }
    // Dots inside an id are ordinary characters.
    EXPECT_EQ(assistantPathSegment(QStringLiteral("...")), "...");
    EXPECT_EQ(assistantPathSegment(QStringLiteral("v1.2")), "v1.2");
}

TEST_F(AssistantApiTest, ReadsListsFromTheirShapes)
{
    enum Kind { projects, memories, connections, recipes };
    struct Case {
        const char *why;
        Kind kind;
        const char *body;
        QStringList ids;
    };
    const Case cases[] = {
        {"projects as a bare list", projects, R"([{"id":1},{"id":"p-2"}])", {"1", "p-2"}},
        {"projects as data holding a list", projects, R"({"data":[{"id":3}]})", {"3"}},
        {"projects as items; an element that is no object gets defaults", projects,
         R"({"data":{"items":[{"id":4},5]}})", {"4", ""}},
        {"projects from anything else", projects, R"({"data":"none"})", {}},
        {"memories as a list", memories, R"({"data":[{"id":"m-1"},{"id":"m-2"}]})", {"m-1", "m-2"}},
        {"memories as items", memories, R"({"items":[{"id":"m-3"}]})", {"m-3"}},
        {"connections as a list, in order", connections, R"({"data":[{"server":"b"},{"server":"a"}]})", {"b", "a"}},
        {"connections never from items", connections, R"({"data":{"items":[{"server":"a"}]}})", {}},
        {"recipes as a list", recipes, R"([{"id":"r-1"}])", {"r-1"}},
        {"recipes never from items", recipes, R"({"items":[{"id":"r-1"}]})", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QStringList ids;
        switch (c.kind) {
        case projects:
            script("GET", "/api/assistant/projects", 200, c.body);
            for (const auto &p : await(api->projects()))
                ids << p.id;
            break;
        case memories:
            script("GET", "/api/assistant/memories", 200, c.body);
            for (const auto &m : await(api->memories()))
                ids << m.id;
            break;
        case connections:
            script("GET", "/api/assistant/connections", 200, c.body);
            for (const auto &x : await(api->connections()))
                ids << x.server;
            break;
        case recipes:
            script("GET", "/api/assistant/recipes", 200, c.body);
            for (const auto &r : await(api->recipes()))
                ids << r.id;
            break;
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(AssistantApiTest, ReadsIdsBytesAndDataAsTheyCome)
{
    struct IdCase {
        const char *why;
        const char *body;
        const char *id;
    };
    const IdCase ids[] = {
        {"a number in decimal", R"({"data":{"id":17}})", "17"},
        {"a text", R"({"id":"c-5"})", "c-5"},
        {"a list", R"({"data":[{"id":1}]})", ""},
        {"an object without id", R"({"data":{}})", ""},
    };
    for (const auto &c : ids) {
        SCOPED_TRACE(c.why);
        script("POST", "/api/assistant/conversations", 201, c.body);
        EXPECT_EQ(await(api->createConversation()), c.id);
        script("POST", "/api/assistant/conversations/1/fork", 201, c.body);
        EXPECT_EQ(await(api->forkConversation("1", "msg-1")), c.id);
    }

    // A generated file is given as it came: not read as JSON, not unwrapped.
    script("GET", "/api/assistant/files/f-1", 200, R"({"data":1})");
    EXPECT_EQ(await(api->fileBytes("f-1")), R"({"data":1})");
    devservice::ScriptedResponse image = devservice::ScriptedResponse::json(200, std::string("\x89PNG\0\x01", 6));
    image.contentType = "image/png";
    service.queue("GET", "/api/assistant/files/f-2", image);
    EXPECT_EQ(await(api->fileBytes("f-2")), QByteArray("\x89PNG\0\x01", 6));

    // The device answer is the unwrapped data, whatever it holds.
    script("POST", "/api/assistant/devices", 201, R"({"data":{"device":{"id":"d-1"},"token":"t"}})");
    EXPECT_EQ(await(api->registerDevice("DESK")), Json::parse(R"({"device":{"id":"d-1"},"token":"t"})"));
    script("POST", "/api/assistant/devices", 201, R"([1,2])");
    EXPECT_EQ(await(api->registerDevice("DESK")), Json::parse("[1,2]"));

    // The operations that give nothing ignore the data, even a body that is no JSON.
    script("DELETE", "/api/assistant/memories/m-1", 200, "deleted");
    EXPECT_NO_THROW(await(api->deleteMemory("m-1")));

    // A record is read from the unwrapped data.
    script("GET", "/api/assistant/conversations/c-1", 200, R"({"data":{"title":"Plans","model":"vx-fast"}})");
    const Conversation conversation = await(api->conversation("c-1"));
    EXPECT_EQ(conversation.title, "Plans");
    EXPECT_EQ(conversation.model, "vx-fast");
}
