#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/projects/create_project_flow.h"
#include "vexarin_ai/features/projects/project_label.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/projects_screen.h"
#include "vexarin_ai/features/projects/projects_section.h"
#include "vexarin_ai/features/projects/show_move_to_project_dialog.h"
#include "vexarin_ai/features/projects/show_project_name_dialog.h"

#include "vexarin_ai/tests/features/projects/projects_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace lumaroq::test {

namespace {

struct ProjectsViewsFixture : ProjectsFixture {
    std::unique_ptr<QWidget> window;
    VexarinSnackBarHost *snacks = nullptr;
    std::unique_ptr<ProjectsController> projects;
    AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));

    void SetUp() override
    {
        ProjectsFixture::SetUp();
        projects = std::make_unique<ProjectsController>(services->api());
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        snacks = new VexarinSnackBarHost(window.get());
        window->resize(600, 800);
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(50ms);
        projects.reset();
        ProjectsFixture::TearDown();
    }

    void show(QWidget *content)
    {
        window->layout()->addWidget(content);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    VexarinDialog *openDialog(const char *key)
    {
        VexarinDialog *dialog = nullptr;
        const bool opened = spinUntil([&] {
            dialog = window->findChild<VexarinDialog *>(QString::fromLatin1(key));
            return dialog && dialog->isOpen();
        });
        return opened ? dialog : nullptr;
    }

    // Types a name into the open name dialog and saves it.
    void nameIt(const char *name)
    {
        VexarinDialog *dialog = openDialog("project-name-dialog");
        ASSERT_TRUE(dialog);
        auto *field = dialog->findChild<QLineEdit *>("project-name");
        QTest::keyClicks(field, QString::fromUtf8(name));
        QTest::mouseClick(dialog->findChild<QPushButton *>("project-name-save"), Qt::LeftButton);
    }
};

using ShowProjectNameDialogTest = ProjectsViewsFixture;
using ShowMoveToProjectDialogTest = ProjectsViewsFixture;
using ProjectsScreenTest = ProjectsViewsFixture;
using ProjectsSectionTest = ProjectsViewsFixture;
using ProjectLabelTest = ProjectsViewsFixture;

} // namespace

TEST_F(ShowProjectNameDialogTest, TheInitialNameIsSelectedSoTypingReplacesItAndEnterSubmits)
{
    show(new QWidget);
    auto asking = showProjectNameDialog(window.get(), l10n, QStringLiteral("Rename project"), QStringLiteral("Garden"));
    VexarinDialog *dialog = openDialog("project-name-dialog");
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<QLineEdit *>("project-name");
    ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); })) << "focused at once";
    EXPECT_EQ(field->selectedText(), "Garden");
    EXPECT_EQ(dialog->findChild<QLabel *>("project-name-count")->text(), "6/120");
    QTest::keyClicks(field, QStringLiteral(" Vegetables  "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(await(std::move(asking)), "Vegetables") << "typed over the selection, trimmed";
}

TEST_F(ShowProjectNameDialogTest, BlankNamesAndEveryWayOutGiveNone)
{
    show(new QWidget);
    struct Case { const char *why; const char *typed; const char *press; };
    const Case cases[] = {
        {"a name of only spaces", "   ", "project-name-save"},
        {"Cancel", "Garden", "project-name-cancel"},
        {"Escape", "Garden", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto asking = showProjectNameDialog(window.get(), l10n, QStringLiteral("New project"));
        VexarinDialog *dialog = openDialog("project-name-dialog");
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("project-name"), QString::fromLatin1(c.typed));
        if (c.press)
            QTest::mouseClick(dialog->findChild<QPushButton *>(c.press), Qt::LeftButton);
        else
            QTest::keyClick(dialog->findChild<QLineEdit *>("project-name"), Qt::Key_Escape);
        EXPECT_FALSE(await(std::move(asking)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(requestsTo("POST", "/api/assistant/projects").empty());
}

TEST_F(ShowProjectNameDialogTest, AHundredAndTwentyFirstCharacterCannotBeTyped)
{
    show(new QWidget);
    auto asking = showProjectNameDialog(window.get(), l10n, QStringLiteral("New project"));
    VexarinDialog *dialog = openDialog("project-name-dialog");
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<QLineEdit *>("project-name");
    QTest::keyClicks(field, QString(121, u'a'));
    EXPECT_EQ(field->text().size(), 120);
    EXPECT_EQ(dialog->findChild<QLabel *>("project-name-count")->text(), "120/120");
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(await(std::move(asking))->size(), 120);
}

TEST_F(ShowMoveToProjectDialogTest, ChecksTheCurrentProjectAndTellsADismissalFromNoProject)
{
    show(new QWidget);
    QList<Project> list;
    for (const char *name : {"Garden", "A name long enough that it has to be cut with an ellipsis in the dialog"}) {
        Project p;
        p.id = QString::number(list.size() + 1);
        p.name = QString::fromLatin1(name);
        list.append(p);
    }
    struct Case {
        const char *why;
        std::optional<QString> current;
        const char *checked;
        const char *choose; // null: Escape
        std::optional<ProjectChoice> expected;
    };
    const Case cases[] = {
        {"outside any project, no project is checked", std::nullopt, "move-to-none", "move-to-1", ProjectChoice {"1"}},
        {"choosing no project is a choice", QStringLiteral("2"), "move-to-2", "move-to-none", ProjectChoice {}},
        {"the current project is given back too", QStringLiteral("1"), "move-to-1", "move-to-1", ProjectChoice {"1"}},
        {"a dismissal is none", QStringLiteral("1"), "move-to-1", nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto choosing = showMoveToProjectDialog(window.get(), l10n, c.current, list);
        VexarinDialog *dialog = openDialog("move-to-project-dialog");
        ASSERT_TRUE(dialog);
        for (const char *key : {"move-to-1", "move-to-2", "move-to-none"}) {
            auto *row = dialog->findChild<ProjectRow *>(key);
            ASSERT_TRUE(row) << key;
            EXPECT_EQ(row->property("current").toBool(), QString(key) == c.checked) << key;
        }
        EXPECT_EQ(dialog->findChild<ProjectRow *>("move-to-none")->label(), "No project");
        if (c.choose)
            QTest::mouseClick(dialog->findChild<ProjectRow *>(c.choose), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(await(std::move(choosing)), c.expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProjectsScreenTest, ShowsOneStateLineOnlyWhileTheListIsEmpty)
{
    scriptOffline("GET", "/api/assistant/projects", 300ms);
    auto loading = projects->refresh();
    show(new ProjectsScreen(*projects, nullptr, nullptr, l10n));
    EXPECT_TRUE(find("projects-loading"));
    await(std::move(loading));
    ASSERT_TRUE(spinUntil([&] { return find<QPushButton>("error-retry-button") != nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find("projects-loading"));

    QTest::mouseClick(find<QPushButton>("error-retry-button"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return find<QLabel>("projects-empty") != nullptr; }));
    EXPECT_EQ(find<QLabel>("projects-empty")->text(), "No projects yet.");

    const QString id = seedProject("Garden");
    await(projects->refresh());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(find<ProjectRow>("project-" + id));
    EXPECT_EQ(find<ProjectRow>("project-" + id)->label(), "Garden");
    EXPECT_FALSE(find("projects-empty"));

    scriptOffline("GET", "/api/assistant/projects");
    await(projects->refresh());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find("error-retry-button")) << "a failed refresh over a filled list stays silent";
    EXPECT_TRUE(find<ProjectRow>("project-" + id));
}

TEST_F(ProjectsScreenTest, ACreatedProjectOpensAtOnceAndARefusalIsASnackBar)
{
    await(projects->refresh());
    QStringList opened;
    show(new ProjectsScreen(*projects, [&](QWidget *, const QString &id) { opened.append(id); }, nullptr, l10n));

    QTest::mouseClick(find<QPushButton>("projects-new"), Qt::LeftButton);
    nameIt("  Holiday ");
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    ASSERT_EQ(projects->items().size(), 1);
    EXPECT_EQ(opened, QStringList({projects->items()[0].id}));
    EXPECT_EQ(projects->items()[0].name, "Holiday");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(find<ProjectRow>("project-" + opened[0]));

    find<ProjectRow>("project-" + opened[0])->click();
    EXPECT_EQ(opened.size(), 2) << "a row opens its project";

    scriptOffline("POST", "/api/assistant/projects");
    QTest::mouseClick(find<QPushButton>("projects-new"), Qt::LeftButton);
    nameIt("Taxes");
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_FALSE(snacks->text().isEmpty());
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(projects->items().size(), 1);
}

TEST_F(ProjectsSectionTest, CollapsesToItsHeaderAndScrollsInsideBeyondTheLimit)
{
    for (int i = 0; i < 12; ++i)
        seedProject("Project " + std::to_string(i + 1));
    await(projects->refresh());
    QStringList opened, created;
    auto *section = new ProjectsSection(*projects, [&](const QString &id) { opened.append(id); },
                                        [&](const QString &id) { created.append(id); }, nullptr, l10n);
    show(section);
    window->layout()->addWidget(new QLabel(QStringLiteral("the rest of the sidebar")));
    QScrollArea *list = section->list();
    ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(list->height(), ProjectsSection::maxListHeight);
    EXPECT_TRUE(spinUntil([&] { return list->verticalScrollBar()->maximum() > 0; })) << "the rows scroll inside";
    EXPECT_TRUE(section->toggle()->property("expanded").toBool());

    QTest::mouseClick(section->toggle(), Qt::LeftButton);
    EXPECT_FALSE(projects->expanded());
    EXPECT_FALSE(list->isVisible()) << "only the header is left";
    EXPECT_FALSE(section->toggle()->property("expanded").toBool());
    EXPECT_LT(section->sizeHint().height(), 60);
    QTest::mouseClick(section->toggle(), Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());

    const QString first = projects->items()[0].id;
    QTest::mouseClick(find<ProjectRow>("project-" + first), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({first}));

    auto *create = find<ProjectRow>("projects-new");
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->muted());
    create->click();
    nameIt("Thirteen");
    ASSERT_TRUE(spinUntil([&] { return !created.isEmpty(); }));
    EXPECT_EQ(projects->items()[0].id, created[0]) << "created at the head of the list";
}

TEST_F(ProjectLabelTest, FollowsTheListsNameAndTakesNoRoomWithoutOne)
{
    const QString id = seedProject("Garden");
    await(projects->refresh());
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    auto *label = new ProjectLabel(projects.get(), id, bar);
    auto *orphan = new ProjectLabel(nullptr, id, bar);
    auto *unknown = new ProjectLabel(projects.get(), QStringLiteral("404"), bar);
    row->addWidget(label);
    row->addWidget(orphan);
    row->addWidget(unknown);
    show(bar);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->name(), "Garden");
    EXPECT_FALSE(orphan->isVisible()) << "no list above it";
    EXPECT_FALSE(unknown->isVisible()) << "an id the list does not know";

    Project renamed = *projects->byId(id);
    renamed.name = QStringLiteral("A very long project name that certainly does not fit into two hundred pixels");
    projects->put(renamed);
    EXPECT_EQ(label->name(), renamed.name) << "a rename shows without reopening the chat";
    ASSERT_TRUE(settleEvents()) << "the bar lays the longer name out";
    EXPECT_LE(label->width(), ProjectLabel::maxWidth);

    projects->removed(id);
    EXPECT_FALSE(label->isVisible()) << "a deleted project makes it go";
    label->setProjectId(std::nullopt);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(ProjectLabelTest, TheChatsTitleBarNamesItsProject)
{
    const QString id = seedProject("Garden");
    await(projects->refresh());
    auto *bar = new ChatTitleBar(nullptr, nullptr, projects.get());
    bar->setTitle(QStringLiteral("Which tomatoes?"));
    show(bar);
    auto *label = bar->findChild<ProjectLabel *>("chat-project");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isVisible()) << "no project yet";
    bar->setProjectId(id);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->name(), "Garden");
    bar->setProjectId(std::nullopt);
    EXPECT_FALSE(label->isVisible());
}

} // namespace lumaroq::test
