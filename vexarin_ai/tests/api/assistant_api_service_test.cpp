// The client against the stand-in's own routes: what one operation changes, the next one sees.
#include "vexarin_ai/tests/support/assistant_api_fixture.h"

#include "vexarin_ai/api/assistant_errors.h"

using namespace lumaroq;
using namespace lumaroq::test;

namespace {

struct AssistantApiServiceTest : AssistantApiFixture {
    // The failure of a task that must fail.
    template<typename T>
    VexarinApiException failureOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (const VexarinApiException &e) {
            return e;
        }
        ADD_FAILURE() << "the call did not fail";
        return {};
    }
};

QStringList titles(const ConversationPage &page)
{
    QStringList out;
    for (const auto &c : page.items)
        out << c.title;
    return out;
}

} // namespace

TEST_F(AssistantApiServiceTest, KeepsProjectsAndConversations)
{
    const Project created = await(api->createProject("Atlas"));
    ASSERT_FALSE(created.id.isEmpty());
    EXPECT_EQ(created.name, "Atlas");
    EXPECT_FALSE(created.instructions.has_value());

    EXPECT_EQ(await(api->updateProject(created.id, std::nullopt, QStringLiteral("Be brief"))).instructions, "Be brief");
    EXPECT_FALSE(await(api->updateProject(created.id, std::nullopt, QStringLiteral("  "))).instructions.has_value());
    EXPECT_EQ(await(api->updateProject(created.id, QStringLiteral("Atlas 2"))).name, "Atlas 2");

    const QString conversationId = await(api->createConversation(created.id));
    ASSERT_FALSE(conversationId.isEmpty());
    EXPECT_EQ(request(service.requestCount() - 1).body, "{\"project_id\":" + created.id.toStdString() + "}")
        << "the stand-in's numeric id goes back as a number";
    const auto inProject = await(api->conversations(std::nullopt, false, created.id));
    ASSERT_EQ(inProject.items.size(), 1);
    EXPECT_EQ(inProject.items[0].id, conversationId);
    EXPECT_EQ(inProject.items[0].projectId, created.id);
    EXPECT_EQ(await(api->project(created.id)).conversationCount, 1);

    const ConversationSummary renamed = await(api->updateConversation(conversationId, QStringLiteral("Plans"), true));
    EXPECT_EQ(renamed.title, "Plans");
    EXPECT_TRUE(renamed.pinned);
    EXPECT_FALSE(await(api->moveConversation(conversationId, std::nullopt)).projectId.has_value());
    EXPECT_TRUE(await(api->updateConversation(conversationId, std::nullopt, std::nullopt, true)).archived);
    EXPECT_EQ(titles(await(api->conversations())), QStringList {"Welcome"}) << "archived ones are listed apart";
    EXPECT_EQ(titles(await(api->conversations(std::nullopt, true))), QStringList {"Plans"});

    const ProjectFile file = await(api->uploadProjectFile(created.id, "abc", QStringLiteral("notes.md")));
    EXPECT_EQ(await(api->project(created.id)).files, QList<ProjectFile> {file});
    await(api->deleteProjectFile(created.id, file.id));
    EXPECT_TRUE(await(api->project(created.id)).files.isEmpty());

    await(api->deleteConversation(conversationId));
    EXPECT_EQ(failureOf(api->conversation(conversationId)).statusCode, 404);
    await(api->deleteProject(created.id));
    EXPECT_TRUE(await(api->projects()).isEmpty());
}

TEST_F(AssistantApiServiceTest, PagesThroughConversations)
{
    for (int i = 0; i < 24; ++i)
        await(api->createConversation());
    const ConversationPage first = await(api->conversations());
    EXPECT_EQ(first.items.size(), 20);
    ASSERT_TRUE(first.nextCursor.has_value());
    const ConversationPage second = await(api->conversations(first.nextCursor));
    EXPECT_EQ(second.items.size(), 5) << "24 new ones and the welcome conversation";
    EXPECT_FALSE(second.nextCursor.has_value());
    EXPECT_EQ(second.items.last().title, "Welcome") << "newest first";
}

TEST_F(AssistantApiServiceTest, KeepsMemoriesSettingsConnectionsAndDevices)
{
    const Memory memory = await(api->createMemory("Likes tea"));
    EXPECT_EQ(await(api->updateMemory(memory.id, "Likes green tea")).text, "Likes green tea");
    EXPECT_EQ(await(api->memories()), QList<Memory> {(Memory {memory.id, "Likes green tea"})});
    await(api->deleteMemory(memory.id));
    EXPECT_TRUE(await(api->memories()).isEmpty());

    const AssistantSettings before = await(api->settings());
    const AssistantSettings after = await(api->updateSettings(true));
    EXPECT_TRUE(after.euOnly);
    EXPECT_EQ(after.memory, before.memory);
    EXPECT_EQ(after.contentLearning, before.contentLearning);

    const QList<Connection> connections = await(api->connections());
    ASSERT_EQ(connections.size(), 7);
    EXPECT_EQ(connections[0].status, ConnectionStatus::active);
    EXPECT_FALSE(connections[0].connectUrl.has_value());
    ASSERT_TRUE(connections[1].connectUrl.has_value()) << "a connection to authorise has its address";
    await(api->disconnect("mail"));
    EXPECT_EQ(await(api->connections())[0].status, ConnectionStatus::notConnected);
    EXPECT_EQ(failureOf(api->disconnect("nowhere")).statusCode, 404);

    const Json paired = await(api->registerDevice("DESK-1"));
    const Json &device = paired["device"];
    EXPECT_EQ(device["name"], "DESK-1");
    EXPECT_EQ(device["platform"], "windows");
    EXPECT_FALSE(paired["token"].get<std::string>().empty());
    await(api->deleteDevice(QString::fromStdString(device["id"].get<std::string>())));
    EXPECT_EQ(failureOf(api->deleteDevice(QString::fromStdString(device["id"].get<std::string>()))).statusCode, 404);
}

TEST_F(AssistantApiServiceTest, ForksUndoesAndRunsTasks)
{
    const Conversation welcome = await(api->conversation("1"));
    ASSERT_EQ(welcome.messages.size(), 2);
    const QString fork = await(api->forkConversation("1", welcome.messages[0].id));
    EXPECT_EQ(await(api->conversation(fork)).messages.size(), 1) << "up to the message named";
    EXPECT_EQ(await(api->undoLastTurn(fork)).content, "What can you do?");
    const auto nothing = failureOf(api->undoLastTurn(fork));
    EXPECT_TRUE(AssistantErrors::isNothingToUndo(nothing));

    const QList<Recipe> recipes = await(api->recipes());
    ASSERT_EQ(recipes.size(), 3);
    EXPECT_EQ(recipes[0].params.size(), 2);
    const Task started = await(api->runRecipe(recipes[0].id, Json::object({{"url", "https://example.org"}})));
    EXPECT_EQ(started.status, TaskStatus::awaitingApproval);
    ASSERT_TRUE(started.approval.has_value());
    EXPECT_EQ(await(api->task(started.id)), started);
    EXPECT_EQ(await(api->approve(started.approval->id)).status, TaskStatus::succeeded);
    EXPECT_TRUE(AssistantErrors::isApprovalClosed(failureOf(api->reject(started.approval->id))));

    EXPECT_TRUE(await(api->models()).pickerEnabled);
    EXPECT_EQ(await(api->me()).userEmail, "ada@example.org");
    EXPECT_EQ(await(api->fileBytes("file-1")), "Quarterly numbers\n1,2,3\n");
}

TEST_F(AssistantApiServiceTest, FailsWithTheServiceError)
{
    struct Case {
        const char *why;
        std::function<VexarinApiException()> fail;
        int status;
        const char *code;
        const char *field; // a field the service named, or none
    };
    const Case cases[] = {
        {"a blank project name", [this] { return failureOf(api->createProject("  ")); }, 422, "validation_failed", "name"},
        {"a recipe without a required parameter", [this] { return failureOf(api->runRecipe("rcp-summary")); }, 422,
         "validation_failed", "params.url"},
        {"a recording without sound", [this] { return failureOf(api->transcribe({}, "voice.wav")); }, 422,
         "validation_failed", "audio"},
        {"a setting that is no flag", [this] {
             script("PATCH", "/api/assistant/settings", 422,
                    R"({"message":"outer","error":{"code":" invalid ","message":" Not a flag. ","errors":{"memory":5}}})");
             return failureOf(api->updateSettings(std::nullopt, std::nullopt, true));
         },
         422, "invalid", "memory"},
        {"no session", [this] {
             session.current.reset();
             return failureOf(api->me());
         },
         401, "unauthenticated", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const VexarinApiException e = c.fail();
        EXPECT_EQ(e.failure, VexarinApiFailure::http);
        EXPECT_EQ(e.statusCode, c.status);
        EXPECT_EQ(e.code, c.code);
        EXPECT_TRUE(e.message.has_value() && !e.message->isEmpty());
        if (c.field) {
            EXPECT_FALSE(e.fieldError(c.field).isEmpty()) << c.field;
        }
    }
    EXPECT_EQ(prompts, 0);
}
