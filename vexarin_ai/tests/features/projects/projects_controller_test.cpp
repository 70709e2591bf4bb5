#include "vexarin_ai/features/projects/projects_controller.h"

#include "vexarin_ai/tests/features/projects/projects_fixture.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

namespace lumaroq::test {

namespace {

struct ProjectsControllerTest : ProjectsFixture {
    std::unique_ptr<ProjectsController> projects;

    void SetUp() override
    {
        ProjectsFixture::SetUp();
        projects = std::make_unique<ProjectsController>(services->api());
    }

    void TearDown() override
    {
        projects.reset();
        ProjectsFixture::TearDown();
    }

    static Project project(const char *id, const char *name)
    {
        Project p;
        p.id = QString::fromLatin1(id);
        p.name = QString::fromLatin1(name);
        return p;
    }
};

} // namespace

TEST_F(ProjectsControllerTest, AFailedRefreshKeepsTheProjectsAndTheNextOneClearsTheFailure)
{
    seedProject("Garden");
    seedProject("Taxes");
    EXPECT_TRUE(projects->expanded()) << "the sidebar section starts expanded";
    await(projects->refresh());
    ASSERT_EQ(projects->items().size(), 2);
    EXPECT_EQ(projects->items()[0].name, "Garden") << "in the service's order";
    EXPECT_FALSE(projects->error());

    scriptOffline("GET", "/api/assistant/projects");
    await(projects->refresh());
    EXPECT_TRUE(projects->error());
    EXPECT_EQ(projects->items().size(), 2) << "the old projects stay visible";
    EXPECT_FALSE(projects->loading());

    scriptOffline("GET", "/api/assistant/projects", 300ms);
    auto pending = projects->refresh();
    EXPECT_TRUE(projects->loading());
    EXPECT_FALSE(projects->error()) << "cleared as the refresh starts";
    await(std::move(pending));
    EXPECT_TRUE(projects->error());
}

TEST_F(ProjectsControllerTest, PutAndRemovedReplaceTheListAndNotify)
{
    QSignalSpy changes(projects.get(), &ProjectsController::changed);
    projects->put(project("1", "One"));
    projects->put(project("2", "Two"));
    projects->put(project("3", "Three"));
    EXPECT_EQ(idsOf(projects->items()), QStringList({"3", "2", "1"})) << "a new project goes first";

    const QList<Project> before = projects->items();
    projects->put(project("2", "Two renamed"));
    EXPECT_EQ(idsOf(projects->items()), QStringList({"3", "2", "1"})) << "a known id keeps its place";
    EXPECT_EQ(projects->nameOf("2"), "Two renamed");
    EXPECT_EQ(before[1].name, "Two") << "a copy taken before is not changed in place";

    changes.clear();
    projects->removed("9");
    EXPECT_EQ(changes.count(), 1) << "an unknown id still notifies";
    EXPECT_EQ(projects->items().size(), 3);
    projects->removed("2");
    EXPECT_EQ(idsOf(projects->items()), QStringList({"3", "1"}));

    EXPECT_FALSE(projects->byId(std::nullopt));
    EXPECT_FALSE(projects->nameOf("2"));
    EXPECT_EQ(projects->byId(QStringLiteral("1"))->name, "One");

    projects->toggleExpanded();
    EXPECT_FALSE(projects->expanded());
    projects->dispose();
    changes.clear();
    projects->put(project("4", "Four"));
    EXPECT_EQ(changes.count(), 0) << "nothing notifies after dispose";
    EXPECT_EQ(projects->items().size(), 3) << "but the list still changes";
}

TEST_F(ProjectsControllerTest, CreateTrimsTheNameAndPutsTheProjectFirstOrChangesNothing)
{
    seedProject("Garden");
    await(projects->refresh());
    const Project created = await(projects->create(QStringLiteral("  Holiday plans  ")));
    EXPECT_EQ(created.name, "Holiday plans");
    EXPECT_EQ(requestsTo("POST", "/api/assistant/projects").back().body, R"({"name":"Holiday plans"})");
    ASSERT_EQ(projects->items().size(), 2);
    EXPECT_EQ(projects->items()[0].id, created.id);

    script("POST", "/api/assistant/projects", 422,
           R"({"error":{"code":"validation_failed","message":"The given data was invalid.","errors":{"name":["Taken."]}}})");
    EXPECT_THROW(await(projects->create(QStringLiteral("Garden"))), VexarinApiException);
    EXPECT_EQ(projects->items().size(), 2);
}

} // namespace lumaroq::test
