#include "vexarin_ai/features/projects/project_controller.h"

#include "vexarin_ai/tests/features/projects/projects_fixture.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

namespace lumaroq::test {

namespace {

struct ProjectControllerTest : ProjectsFixture {
    std::unique_ptr<ProjectsController> projects;
    std::vector<std::unique_ptr<ProjectController>> controllers;

    void SetUp() override
    {
        ProjectsFixture::SetUp();
        projects = std::make_unique<ProjectsController>(services->api());
    }

    void TearDown() override
    {
        // Let answers still out come back before their controllers go.
        spin(50ms);
        controllers.clear();
        projects.reset();
        ProjectsFixture::TearDown();
    }

    ProjectController &controllerOf(const QString &id, bool withList = true)
    {
        controllers.push_back(std::make_unique<ProjectController>(services->api(), id, withList ? projects.get() : nullptr));
        return *controllers.back();
    }

    QString projectWithThreeFiles()
    {
        return seedProject("Garden", Json::array({file("f1", "a.pdf", 10), file("f2", "b.txt", 20), file("f3", "c.md", 30)}));
    }

    static std::string page(const std::vector<std::string> &ids, const char *next)
    {
        Json items = Json::array();
        for (const auto &id : ids)
            items.push_back({{"id", id}, {"title", "Chat " + id}});
        return Json {{"data", {{"items", items}, {"next_cursor", next ? Json(next) : Json(nullptr)}}}}.dump();
    }

    static QStringList conversationIds(const ProjectController &c)
    {
        QStringList out;
        for (const ConversationSummary &s : c.conversations())
            out.append(s.id);
        return out;
    }
};

} // namespace

TEST_F(ProjectControllerTest, ShowsTheListsEntryAtOnceAndWritesTheLoadedProjectBack)
{
    const QString id = seedProject("Garden", Json::array({file("f1", "a.pdf", 10)}), "Be brief.");
    await(projects->refresh());
    {
        std::lock_guard guard(service.stateMutex());
        assistant->projects.back()["name"] = "Garden (renamed elsewhere)";
    }
    ProjectController &c = controllerOf(id);
    ASSERT_TRUE(c.project());
    EXPECT_EQ(c.project()->name, "Garden") << "the list's entry before the load has answered";
    auto loading = c.load();
    EXPECT_TRUE(c.loading());
    EXPECT_TRUE(c.loadingConversations()) << "the project and its conversations load side by side";
    await(std::move(loading));
    EXPECT_EQ(c.project()->name, "Garden (renamed elsewhere)");
    EXPECT_EQ(c.project()->instructions, "Be brief.");
    EXPECT_EQ(projects->nameOf(id), "Garden (renamed elsewhere)") << "written back into the list";

    ProjectController &alone = controllerOf(QStringLiteral("999"), false);
    EXPECT_FALSE(alone.project());
    await(alone.load());
    EXPECT_FALSE(alone.project());
    EXPECT_TRUE(alone.error()) << "an unknown project is a failure of the load, not of the call";
}

TEST_F(ProjectControllerTest, PagesOfConversationsAreDeduplicatedAndTheCursorGuardsMore)
{
    const QString id = seedProject("Garden");
    ProjectController &c = controllerOf(id);
    const std::string path = "/api/assistant/conversations";

    script("GET", path, 200, page({"c1", "c2", "c1"}, "p2"));
    await(c.loadConversations());
    EXPECT_EQ(conversationIds(c), QStringList({"c1", "c2"})) << "a first page that repeats an id shows it once";
    EXPECT_EQ(c.cursor(), "p2");
    EXPECT_NE(requestsTo("GET", path).back().target.find("project_id=" + id.toStdString()), std::string::npos);

    script("GET", path, 200, page({"c2", "c3"}, nullptr), 200ms);
    auto first = c.loadConversations(true);
    auto second = c.loadConversations(true);
    await(std::move(second));
    await(std::move(first));
    EXPECT_EQ(requestsTo("GET", path).size(), 2u) << "two rapid calls send one request";
    EXPECT_NE(requestsTo("GET", path).back().target.find("cursor=p2"), std::string::npos);
    EXPECT_EQ(conversationIds(c), QStringList({"c1", "c2", "c3"})) << "a repeated id on the next page is not appended";
    EXPECT_FALSE(c.cursor());

    await(c.loadConversations(true));
    EXPECT_EQ(requestsTo("GET", path).size(), 2u) << "no next page: nothing is sent";

    scriptOffline("GET", path);
    await(c.loadConversations());
    EXPECT_TRUE(c.conversationsError());
    EXPECT_EQ(conversationIds(c), QStringList({"c1", "c2", "c3"})) << "a failure keeps what is held";

    script("GET", path, 200, page({"c9"}, nullptr));
    await(c.loadConversations());
    EXPECT_EQ(conversationIds(c), QStringList({"c9"})) << "a first page replaces everything";
    EXPECT_FALSE(c.conversationsError());
}

TEST_F(ProjectControllerTest, OneInstructionsSaveAtATimeAndAnAnswerWithoutFilesKeepsTheFiles)
{
    const QString id = projectWithThreeFiles();
    ProjectController &c = controllerOf(id);
    await(c.load());
    script("PATCH", projectPath(id), 200,
           R"({"data":{"id":)" + id.toStdString() + R"(,"name":"Garden","instructions":"Be brief.","files":[]}})", 200ms);
    auto saving = c.saveInstructions(QStringLiteral("Be brief."));
    EXPECT_TRUE(c.savingInstructions());
    await(c.saveInstructions(QStringLiteral("Something else")));
    await(std::move(saving));
    EXPECT_EQ(requestsTo("PATCH", projectPath(id)).size(), 1u) << "a second save while one runs does nothing";
    EXPECT_FALSE(c.savingInstructions());
    EXPECT_EQ(c.project()->instructions, "Be brief.");
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f2", "f3"})) << "an empty file list keeps the files shown";
    EXPECT_EQ(fileIdsOf(projects->byId(id)), QStringList({"f1", "f2", "f3"}));

    await(c.saveInstructions(QStringLiteral("  \n ")));
    EXPECT_EQ(requestsTo("PATCH", projectPath(id)).back().body, R"({"instructions":null})") << "blank clears";
    EXPECT_FALSE(c.project()->instructions);

    scriptOffline("PATCH", projectPath(id));
    EXPECT_THROW(await(c.saveInstructions(QStringLiteral("Again"))), VexarinApiException);
    EXPECT_FALSE(c.savingInstructions());
}

TEST_F(ProjectControllerTest, DeletingAFileIsOptimisticAndARollbackNeverDuplicatesIt)
{
    const QString id = projectWithThreeFiles();
    ProjectController &c = controllerOf(id);
    await(c.load());
    const std::string filePath = projectPath(id) + "/files/f2";

    scriptOffline("DELETE", filePath, 200ms);
    auto refused = c.deleteFile(QStringLiteral("f2"));
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f3"})) << "gone at once";
    EXPECT_EQ(fileIdsOf(projects->byId(id)), QStringList({"f1", "f3"})) << "from the list too";
    EXPECT_THROW(await(std::move(refused)), VexarinApiException);
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f2", "f3"})) << "back at its place";

    // A reload that brings the file back before the refusal arrives: the refusal is held until then.
    const auto refusal = scriptHeldOffline("DELETE", filePath);
    auto refusedAgain = c.deleteFile(QStringLiteral("f2"));
    await(c.load());
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f2", "f3"}));
    service.release(*refusal);
    EXPECT_THROW(await(std::move(refusedAgain)), VexarinApiException);
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f2", "f3"})) << "not added twice";

    const size_t deletes = requestsTo("DELETE", filePath).size();
    await(c.deleteFile(QStringLiteral("nope")));
    EXPECT_EQ(requestsTo("DELETE", filePath).size(), deletes);
    EXPECT_TRUE(requestsTo("DELETE", projectPath(id) + "/files/nope").empty()) << "an id the project does not hold sends nothing";

    await(c.deleteFile(QStringLiteral("f2")));
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f3"}));
    EXPECT_EQ(storedProject(id)["files"].size(), 2u);
}

TEST_F(ProjectControllerTest, UploadsAppendToTheProjectAsItStandsAndLateAnswersNotifyNobody)
{
    const QString id = projectWithThreeFiles();
    ProjectController &c = controllerOf(id);
    await(c.load());

    // The upload's answer is held until the deletion has ended.
    auto response = devservice::ScriptedResponse::json(201, R"({"data":{"id":"f4","name":"d.csv","size":4}})");
    response.hold = std::make_shared<devservice::AnswerHold>();
    service.queue("POST", projectPath(id) + "/files", response);
    auto uploading = c.upload(QStringLiteral("d.csv"), "a,b\n");
    EXPECT_TRUE(c.uploading());
    await(c.deleteFile(QStringLiteral("f1"))); // while the upload runs
    EXPECT_TRUE(c.uploading());
    service.release(*response.hold);
    await(std::move(uploading));
    EXPECT_FALSE(c.uploading());
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f2", "f3", "f4"})) << "appended to the project as it is now";
    const auto posts = requestsTo("POST", projectPath(id) + "/files");
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_EQ(posts[0].files.size(), 1u);
    EXPECT_EQ(posts[0].files[0].name, "file");
    EXPECT_EQ(posts[0].files[0].filename, "d.csv");

    // The page closes while the next upload is on its way.
    response.body = R"({"data":{"id":"f5","name":"e.txt","size":1}})";
    response.hold = std::make_shared<devservice::AnswerHold>();
    service.queue("POST", projectPath(id) + "/files", response);
    QSignalSpy changes(&c, &ProjectController::changed);
    QSignalSpy listChanges(projects.get(), &ProjectsController::changed);
    auto late = c.upload(QStringLiteral("e.txt"), "e");
    changes.clear();
    c.dispose();
    projects->dispose();
    service.release(*response.hold);
    await(std::move(late));
    EXPECT_EQ(changes.count(), 0) << "a disposed controller notifies nobody";
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f2", "f3", "f4", "f5"})) << "but it is updated";
    EXPECT_FALSE(c.uploading());

    scriptOffline("POST", projectPath(id) + "/files");
    EXPECT_THROW(await(c.upload(QStringLiteral("x.txt"), "x")), VexarinApiException);
    EXPECT_FALSE(c.uploading());
}

TEST_F(ProjectControllerTest, RenameSendsOnlyARealChangeAndDeleteLeavesTheList)
{
    const QString id = projectWithThreeFiles();
    await(projects->refresh());
    ProjectController &c = controllerOf(id);
    await(c.load());

    struct Case { const char *why; const char *name; };
    const Case nothing[] = {{"the same name with blanks around it", "  Garden  "}, {"only blanks", "   "}, {"empty", ""}};
    for (const auto &n : nothing) {
        SCOPED_TRACE(n.why);
        await(c.rename(QString::fromLatin1(n.name)));
        EXPECT_TRUE(requestsTo("PATCH", projectPath(id)).empty());
    }

    script("PATCH", projectPath(id), 200, R"({"data":{"id":)" + id.toStdString() + R"(,"name":"Vegetables","files":[]}})");
    await(c.rename(QStringLiteral("  Vegetables ")));
    EXPECT_EQ(requestsTo("PATCH", projectPath(id)).back().body, R"({"name":"Vegetables"})");
    EXPECT_EQ(c.project()->name, "Vegetables");
    EXPECT_EQ(fileIdsOf(c.project()), QStringList({"f1", "f2", "f3"})) << "the files stay";
    EXPECT_EQ(projects->nameOf(id), "Vegetables");

    scriptOffline("PATCH", projectPath(id));
    EXPECT_THROW(await(c.rename(QStringLiteral("Fruit"))), VexarinApiException);
    EXPECT_EQ(c.project()->name, "Vegetables") << "a refused rename changes nothing";

    scriptOffline("DELETE", projectPath(id));
    EXPECT_THROW(await(c.deleteProject()), VexarinApiException);
    EXPECT_TRUE(projects->byId(id));
    await(c.deleteProject());
    EXPECT_FALSE(projects->byId(id));
    EXPECT_TRUE(storedProject(id).is_null());
}

// The project page may close before an answer: the released controller still passes the renamed
// project and the uploaded file on to the list, and goes once its calls have ended.
TEST_F(ProjectControllerTest, AReleasedControllerStillUpdatesTheList)
{
    const QString id = projectWithThreeFiles();
    await(projects->refresh());
    QPointer<ProjectController> released = new ProjectController(services->api(), id, projects.get());
    await(released->load());
    script("PATCH", projectPath(id), 200, R"({"data":{"id":)" + id.toStdString() + R"(,"name":"Vegetables","files":[]}})",
           150ms);
    auto upload = devservice::ScriptedResponse::json(201, R"({"data":{"id":"f4","name":"d.csv","size":4}})");
    upload.delay = 200ms;
    service.queue("POST", projectPath(id) + "/files", upload);
    (void)released->rename(QStringLiteral("Vegetables"));
    auto uploading = released->upload(QStringLiteral("d.csv"), "a,b\n");
    released->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(released) << "kept while its calls run";
    EXPECT_TRUE(spinUntil([&] { return projects->nameOf(id) == "Vegetables"; }));
    await(std::move(uploading));
    EXPECT_EQ(fileIdsOf(projects->byId(id)), QStringList({"f1", "f2", "f3", "f4"}));
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return released.isNull();
    }));
}

} // namespace lumaroq::test
