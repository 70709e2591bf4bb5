#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/features/projects/pick_project_files.h"
#include "vexarin_ai/features/projects/project_controller.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/project_screen.h"

#include "vexarin_ai/tests/features/projects/projects_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq::test {

namespace {

QCoro::Task<> markDone(QCoro::Task<QVariant> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

struct ProjectScreenTest : ProjectsFixture {
    std::unique_ptr<QWidget> window;
    VexarinNavigator *navigator = nullptr;
    VexarinSnackBarHost *snacks = nullptr;
    std::unique_ptr<ProjectsController> projects;
    ProjectScreen *screen = nullptr;
    std::shared_ptr<bool> popped;
    int libraryRefreshes = 0;
    QStringList openedConversations;
    QStringList newChats;
    decltype(pickProjectFiles) originalPicker = pickProjectFiles;
    std::optional<QList<PickedFile>> picked;

    void SetUp() override
    {
        ProjectsFixture::SetUp();
        projects = std::make_unique<ProjectsController>(services->api());
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new VexarinNavigator(window.get());
        layout->addWidget(navigator);
        snacks = new VexarinSnackBarHost(window.get());
        window->resize(800, 1000);
        (void)navigator->push(new QWidget);
        window->show();
        QApplication::setActiveWindow(window.get());
        pickProjectFiles = [this]() -> QCoro::Task<std::optional<QList<PickedFile>>> { co_return picked; };
    }

    void TearDown() override
    {
        pickProjectFiles = originalPicker;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(50ms);
        projects.reset();
        ProjectsFixture::TearDown();
    }

    void open(const QString &id)
    {
        ProjectScreenContext context {*services, projects.get(), [this] { ++libraryRefreshes; }};
        screen = new ProjectScreen(
            context, id,
            [this](QWidget *, QString conversationId) -> QCoro::Task<> {
                openedConversations.append(conversationId);
                co_return;
            },
            [this](QWidget *, QString projectId) -> QCoro::Task<> {
                newChats.append(projectId);
                co_return;
            },
            nullptr, AppLocalizations::forLocale(QLocale(QStringLiteral("en"))));
        popped = std::make_shared<bool>(false);
        markDone(navigator->push(screen), popped);
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    QPlainTextEdit *instructions() const { return find<QPlainTextEdit>("project-instructions"); }
    QPushButton *save() const { return find<QPushButton>("project-instructions-save"); }

    bool loaded() const { return !screen->controller().loading() && !screen->controller().loadingConversations(); }

    // The file rows on the page, in their order.
    QStringList fileRows() const
    {
        QStringList out;
        for (const ProjectFile &f : screen->controller().project().value_or(Project()).files) {
            if (QWidget *row = find("project-file-" + f.id); row && row->isVisible())
                out.append(f.name);
        }
        return out;
    }

    // Lets the rebuilt rows' deferred deletions and layouts run, and what those post in turn.
    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(settleEvents());
    }
};

} // namespace

TEST_F(ProjectScreenTest, ShowsTheListsProjectAtOnceAndFillsTheInstructionsOnceLoaded)
{
    const QString id = seedProject("Garden", Json::array({file("f1", "notes.md", 1536), file("f2", "long.txt", 5000000, true)}),
                                   "Answer in metric units.");
    await(projects->refresh());
    auto response = devservice::ScriptedResponse::json(200, R"({"data":{"id":)" + id.toStdString()
        + R"(,"name":"Garden","instructions":"Answer in metric units.","files":[{"id":"f1","name":"notes.md","size":1536},{"id":"f2","name":"long.txt","size":5000000,"truncated":true}]}})");
    service.queue("GET", projectPath(id), response);
    open(id);
    // Looked at before the event loop runs again, so before the answer can have come, however slow the machine.
    EXPECT_EQ(find<OneLineLabel>("project-title")->text(), "Garden") << "the list's entry at once";
    EXPECT_EQ(fileRows(), QStringList({"notes.md", "long.txt"}));
    const QPointer<QWidget> firstRow = find("project-file-f1");
    EXPECT_EQ(find<QLabel>("project-file-size-f1")->text(), "2 KB");
    EXPECT_EQ(find<QLabel>("project-file-size-f2")->text(), "4.8 MB");
    EXPECT_FALSE(find("project-file-truncated-f1"));
    EXPECT_EQ(find<QLabel>("project-file-truncated-f2")->text(), "Truncated: only the first part is used");
    EXPECT_FALSE(instructions()->isEnabled()) << "disabled until the load has ended";
    EXPECT_FALSE(save()->isEnabled());

    ASSERT_TRUE(spinUntil([&] { return instructions()->isEnabled(); }));
    settle();
    EXPECT_TRUE(firstRow && find("project-file-f1") == firstRow) << "a load that brings the same files keeps the rows";
    EXPECT_EQ(instructions()->toPlainText(), "Answer in metric units.");
    EXPECT_FALSE(save()->isEnabled());
    QTest::keyClicks(instructions(), QStringLiteral("!"));
    EXPECT_TRUE(save()->isEnabled());
    QTest::keyClick(instructions(), Qt::Key_Backspace);
    EXPECT_FALSE(save()->isEnabled()) << "the text equals the saved instructions again";
    EXPECT_EQ(find<QLabel>("project-instructions-count")->text(), "23/8000");
}

TEST_F(ProjectScreenTest, TypedInstructionsSurviveALateProjectChangeAndTheFieldStopsAtItsLimit)
{
    const QString id = seedProject("Garden", Json::array(), "Old.");
    open(id);
    ASSERT_TRUE(spinUntil([&] { return instructions()->isEnabled(); }));
    instructions()->selectAll();
    QTest::keyClicks(instructions(), QStringLiteral("Typed here"));

    // A rename's answer carries other instructions, as another device saved meanwhile.
    script("PATCH", projectPath(id), 200,
           R"({"data":{"id":)" + id.toStdString() + R"(,"name":"Vegetables","instructions":"From elsewhere."}})");
    await(screen->controller().rename(QStringLiteral("Vegetables")));
    EXPECT_EQ(find<OneLineLabel>("project-title")->text(), "Vegetables");
    await(screen->controller().load());
    EXPECT_EQ(instructions()->toPlainText(), "Typed here") << "what the user typed is never overwritten";
    EXPECT_EQ(screen->savedInstructions(), "Old.");

    instructions()->selectAll();
    instructions()->insertPlainText(QString(ProjectScreen::maxInstructions - 2, u'x') + QStringLiteral("abcdef"));
    EXPECT_EQ(instructions()->toPlainText().size(), ProjectScreen::maxInstructions);
    EXPECT_TRUE(instructions()->toPlainText().endsWith(QStringLiteral("xab"))) << "the end of the paste is cut";
    QTest::keyClicks(instructions(), QStringLiteral("z"));
    EXPECT_EQ(instructions()->toPlainText().size(), ProjectScreen::maxInstructions) << "the field refuses more";
}

TEST_F(ProjectScreenTest, SavingBlankInstructionsClearsThemOnTheService)
{
    const QString id = seedProject("Garden", Json::array(), "Be brief.");
    open(id);
    ASSERT_TRUE(spinUntil([&] { return instructions()->isEnabled(); }));

    scriptOffline("PATCH", projectPath(id));
    instructions()->selectAll();
    QTest::keyClicks(instructions(), QStringLiteral("   "));
    QTest::mouseClick(save(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_NE(snacks->text(), "Instructions saved");
    EXPECT_TRUE(save()->isEnabled()) << "a refused save leaves Save on";

    QTest::mouseClick(save(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return snacks->text() == "Instructions saved"; }));
    EXPECT_EQ(requestsTo("PATCH", projectPath(id)).back().body, R"({"instructions":null})");
    EXPECT_TRUE(storedProject(id)["instructions"].is_null());
    EXPECT_EQ(screen->savedInstructions(), "");
    EXPECT_TRUE(save()->isEnabled()) << "the blanks still differ from the empty saved text";
}

// By keyboard: Save goes grey while it saves and once saved, and the focus goes back to the instructions it saved, not
// on to Upload, which follows it.
TEST_F(ProjectScreenTest, AfterSaveTheKeyboardIsBackInTheInstructions)
{
    const QString id = seedProject("Garden", Json::array(), "Be brief.");
    open(id);
    ASSERT_TRUE(spinUntil([&] { return instructions()->isEnabled(); }));
    instructions()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(instructions(), QStringLiteral(" Use metric units."));
    save()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), save());
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "(nothing)";
    };
    QTest::keyClick(save(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), instructions()) << "while it saves: " << focused();
    ASSERT_TRUE(spinUntil([&] { return snacks->text() == "Instructions saved"; }));
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), instructions()) << "once saved: " << focused();
}

TEST_F(ProjectScreenTest, OfThreeFilesTheSecondIsRefusedAndTheOthersAreUploaded)
{
    const QString id = seedProject("Garden");
    {
        std::lock_guard guard(service.stateMutex());
        assistant->projectFileMaxBytes = 100;
    }
    open(id);
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));

    picked = std::nullopt;
    QTest::mouseClick(find<QPushButton>("project-upload"), Qt::LeftButton);
    spin(50ms);
    EXPECT_TRUE(requestsTo("POST", projectPath(id) + "/files").empty()) << "a cancelled dialog changes nothing";

    picked = QList<PickedFile> {{"one.pdf", QByteArray(10, 'a')}, {"two.txt", QByteArray(500, 'b')},
                                {"three.csv", QByteArray(20, 'c')}};
    QStringList shown;
    QTest::mouseClick(find<QPushButton>("project-upload"), Qt::LeftButton);
    EXPECT_FALSE(find<QPushButton>("project-upload")->isEnabled()) << "off while uploading";
    ASSERT_TRUE(spinUntil([&] {
        if (snacks->isShowing() && (shown.isEmpty() || shown.back() != snacks->text()))
            shown.append(snacks->text());
        return requestsTo("POST", projectPath(id) + "/files").size() == 3 && !screen->controller().uploading();
    }));
    settle();
    EXPECT_EQ(fileRows(), QStringList({"one.pdf", "three.csv"}));
    EXPECT_EQ(storedProject(id)["files"].size(), 2u);
    EXPECT_EQ(shown.size(), 1) << "one snack bar, for the refused file";
    EXPECT_TRUE(find<QPushButton>("project-upload")->isEnabled());
}

TEST_F(ProjectScreenTest, ADeletedFileGoesAtOnceAndComesBackAtItsPlaceWhenRefused)
{
    const QString id = seedProject("Garden", Json::array({file("f1", "a.pdf", 512), file("f2", "b.txt", 1023),
                                                          file("f3", "c.md", 1048576)}));
    open(id);
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    scriptOffline("DELETE", projectPath(id) + "/files/f2", 300ms);
    QTest::mouseClick(find<QToolButton>("project-file-delete-f2"), Qt::LeftButton);
    // Looked at before the event loop runs again, so before the refusal can have come, however slow the machine
    // (the new rows show in the next round).
    EXPECT_FALSE(find("project-file-f2")) << "gone without asking";
    EXPECT_EQ(fileIdsOf(screen->controller().project()), QStringList({"f1", "f3"}));
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    settle();
    EXPECT_EQ(fileRows(), QStringList({"a.pdf", "b.txt", "c.md"}));
    EXPECT_EQ(find<QLabel>("project-file-size-f2")->text(), "1023 B");
    EXPECT_EQ(find<QLabel>("project-file-size-f3")->text(), "1.0 MB");
}

TEST_F(ProjectScreenTest, DeletingTheProjectAsksFirst)
{
    struct Case { const char *why; const char *answer; bool deleted; };
    const Case cases[] = {
        {"confirmed", "project-delete-confirm", true},
        {"cancelled", "project-delete-cancel", false},
        {"dismissed", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString id = seedProject("Garden");
        seedConversations(id, 2);
        await(projects->refresh());
        libraryRefreshes = 0;
        open(id);
        ASSERT_TRUE(spinUntil([&] { return loaded(); }));
        QTest::mouseClick(find<QToolButton>("project-delete"), Qt::LeftButton);
        VexarinDialog *dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            dialog = window->findChild<VexarinDialog *>("project-delete-dialog");
            return dialog && dialog->isOpen();
        }));
        if (c.answer)
            QTest::mouseClick(dialog->findChild<QPushButton *>(c.answer), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        if (c.deleted) {
            ASSERT_TRUE(spinUntil([&] { return *popped; })) << "the page closes";
            EXPECT_FALSE(projects->byId(id)) << "and the project leaves the list";
            EXPECT_TRUE(storedProject(id).is_null());
            EXPECT_EQ(libraryRefreshes, 1) << "the library shows the conversations outside the project";
        } else {
            spin(100ms);
            EXPECT_FALSE(*popped);
            EXPECT_TRUE(projects->byId(id));
            EXPECT_TRUE(requestsTo("DELETE", projectPath(id)).empty());
            EXPECT_EQ(libraryRefreshes, 0);
            navigator->pop();
        }
        settle();
    }
}

TEST_F(ProjectScreenTest, ConversationsPageWithLoadMoreAndReloadAfterAChat)
{
    const QString id = seedProject("Garden");
    seedConversations(id, 23);
    open(id);
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    settle();
    EXPECT_EQ(screen->controller().conversations().size(), 20);
    ASSERT_TRUE(find<QPushButton>("project-load-more"));
    QTest::mouseClick(find<QPushButton>("project-load-more"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return screen->controller().conversations().size() == 23; }));
    settle();
    EXPECT_FALSE(find("project-load-more")) << "shown only while there is a next page";

    const ConversationSummary newest = screen->controller().conversations()[0];
    auto *row = find<ProjectRow>("project-conversation-" + newest.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label(), "Chat 23");
    const size_t loadsBefore = requestsTo("GET", "/api/assistant/conversations").size();
    seedConversations(id, 1, "Made in the chat ");
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return requestsTo("GET", "/api/assistant/conversations").size() > loadsBefore; }));
    EXPECT_EQ(openedConversations, QStringList({newest.id}));
    ASSERT_TRUE(spinUntil([&] { return !screen->controller().loadingConversations(); }));
    EXPECT_EQ(screen->controller().conversations()[0].title, "Made in the chat 1") << "the first page again";

    QTest::mouseClick(find<QPushButton>("project-new-chat"), Qt::LeftButton);
    EXPECT_EQ(newChats, QStringList({id}));
}

TEST_F(ProjectScreenTest, RenameGoesThroughTheNameDialogAndAFailedLoadOffersARetry)
{
    const QString id = seedProject("Garden");
    await(projects->refresh());
    open(id);
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    QTest::mouseClick(find<QToolButton>("project-rename"), Qt::LeftButton);
    VexarinDialog *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        dialog = window->findChild<VexarinDialog *>("project-name-dialog");
        return dialog && dialog->isOpen();
    }));
    auto *field = dialog->findChild<QLineEdit *>("project-name");
    EXPECT_EQ(field->text(), "Garden");
    QTest::keyClicks(field, QStringLiteral("Vegetables"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return projects->nameOf(id) == "Vegetables"; }));
    EXPECT_EQ(find<OneLineLabel>("project-title")->text(), "Vegetables");
    navigator->pop();
    settle();

    scriptOffline("GET", projectPath("404"));
    open(QStringLiteral("404"));
    ASSERT_TRUE(spinUntil([&] { return find<QPushButton>("error-retry-button") != nullptr; }));
    EXPECT_FALSE(find<QToolButton>("project-rename")->isVisible()) << "no actions while no project is known";
}

} // namespace lumaroq::test
