#include "gallery/projects_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/projects/project_screen.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/features/projects/projects_screen.h"
#include "vexarin_ai/features/projects/projects_section.h"
#include "vexarin_ai/features/projects/show_move_to_project_dialog.h"
#include "vexarin_ai/features/projects/show_project_name_dialog.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

using Json = devservice::AssistantStore::Json;

const char *const kProjects[] = {"Garden planning", "Taxes 2026", "Novel — working title “The Long Field”",
                                 "Kitchen renovation", "Reading list", "Bike tour 2027", "Choir repertoire",
                                 "Flat search"};

void seed(GalleryBackend &backend, int projects)
{
    std::lock_guard guard(backend.service().stateMutex());
    auto &store = backend.assistant();
    for (int i = 0; i < projects; ++i) {
        Json files = Json::array();
        if (i == 0) {
            files = Json::array({{{"id", "pf-1"}, {"name", "bed-layout.pdf"}, {"size", 248731}, {"truncated", false}},
                                 {{"id", "pf-2"}, {"name", "seed catalogue with a name long enough to be cut.csv"},
                                  {"size", 5 * 1048576 + 314572}, {"truncated", true}},
                                 {{"id", "pf-3"}, {"name", "notes.md"}, {"size", 812}, {"truncated", false}}});
        }
        const long long id = 100 + i;
        store.projects.push_back({{"id", id}, {"name", kProjects[i]},
                                  {"instructions", i == 0 ? Json("Answer in metric units. Plan for a 6 × 4 m plot "
                                                                 "with two raised beds and suggest a rotation.")
                                                          : Json(nullptr)},
                                  {"updated_at", "2026-12-01T09:00:00.000Z"}, {"files", files}});
        if (i != 0)
            continue;
        int n = 0;
        for (const char *title : {"Which tomatoes for a shady bed?", "", "Watering schedule for July", "Compost ratio",
                                  "Raised bed soil mix", "Companion planting for beans"}) {
            store.conversations.push_back({{"id", 500 + n++}, {"title", title}, {"project_id", id}, {"model", "auto"},
                                           {"pinned", false}, {"archived", false}, {"last_message_at", nullptr},
                                           {"messages", Json::array()}});
        }
    }
}

QWidget *windowFor(GalleryBackend *backend)
{
    auto *window = new QWidget;
    backend->setParent(window);
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, HouseStyle::themeOf(window).pageBackground);
    window->setPalette(p);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    new VexarinSnackBarHost(window);
    return window;
}

ProjectsController *listOf(GalleryBackend *backend, QObject *owner)
{
    auto *projects = new ProjectsController(backend->services().api(), owner);
    (void)projects->refresh();
    return projects;
}

QWidget *sidebar(GalleryBackend *backend, bool collapsed)
{
    // More rows than the section's 220 pixels hold, so that it scrolls inside.
    seed(*backend, 8);
    QWidget *window = windowFor(backend);
    auto *projects = listOf(backend, window);
    if (collapsed)
        projects->toggleExpanded();
    auto *column = new QWidget(window);
    column->setFixedWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Lumaroq"), column);
    title->setFont(HouseStyle::themeOf(column).topBarTitleFont);
    layout->addWidget(title);
    layout->addWidget(new ProjectsSection(*projects, [](const QString &) {}, [](const QString &) {}, column));
    auto *rest = new QLabel(QStringLiteral("(the conversation library follows here)"), column);
    rest->setEnabled(false);
    layout->addWidget(rest);
    layout->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(column);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(window->layout())->addLayout(row);
    return window;
}

QWidget *dialogOver(GalleryBackend *backend, bool move)
{
    seed(*backend, 5);
    QWidget *window = windowFor(backend);
    auto *projects = listOf(backend, window);
    window->layout()->addWidget(new ProjectsScreen(*projects, nullptr, window));
    QTimer::singleShot(400, window, [window, projects, move] {
        const AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
        if (move)
            (void)showMoveToProjectDialog(window, l10n, QStringLiteral("101"), projects->items());
        else
            (void)showProjectNameDialog(window, l10n, l10n.strings.renameProject(), QStringLiteral("Garden planning"));
    });
    return window;
}

QWidget *projectPage(GalleryBackend *backend)
{
    seed(*backend, 5);
    QWidget *window = windowFor(backend);
    auto *projects = listOf(backend, window);
    auto *navigator = new VexarinNavigator(window);
    window->layout()->addWidget(navigator);
    (void)navigator->push(new QWidget);
    // The first page of its conversations says there is another, so that "Load more" shows.
    Json items = Json::array();
    {
        std::lock_guard guard(backend->service().stateMutex());
        for (const Json &c : backend->assistant().conversations) {
            if (c["project_id"] != Json(100))
                continue;
            items.push_back({{"id", c["id"]}, {"title", c["title"]}, {"project_id", c["project_id"]},
                             {"pinned", false}, {"archived", false}, {"last_message_at", nullptr}});
        }
    }
    backend->service().queue("GET", "/api/assistant/conversations",
                             devservice::ScriptedResponse::json(200, Json({{"items", items}, {"next_cursor", "6"}}).dump()));
    auto nothing = [](QWidget *, QString) -> QCoro::Task<> { co_return; };
    (void)navigator->push(new ProjectScreen({backend->services(), projects, {}}, QStringLiteral("100"), nothing,
                                            nothing));
    return window;
}

QWidget *labelBar(GalleryBackend *backend)
{
    seed(*backend, 5);
    QWidget *window = windowFor(backend);
    auto *projects = listOf(backend, window);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    const char *titles[] = {"Which tomatoes for a shady bed?", "A chat about taxes", "A chat outside any project"};
    const char *ids[] = {"100", "101", nullptr};
    for (int i = 0; i < 3; ++i) {
        auto *bar = new ChatTitleBar(nullptr, window, projects);
        bar->setTitle(QString::fromUtf8(titles[i]));
        bar->setProjectId(ids[i] ? std::optional<QString>(QString::fromLatin1(ids[i])) : std::nullopt);
        column->addWidget(bar);
    }
    column->addStretch(1);
    static_cast<QVBoxLayout *>(window->layout())->addLayout(column);
    return window;
}

} // namespace

QStringList projectsGalleryStates()
{
    return {QStringLiteral("page-empty"),        QStringLiteral("page-filled"),     QStringLiteral("page-failed"),
            QStringLiteral("section-expanded"),  QStringLiteral("section-collapsed"), QStringLiteral("name-dialog"),
            QStringLiteral("move-dialog"),       QStringLiteral("project"),         QStringLiteral("label")};
}

QWidget *makeProjectsGalleryPage(const QString &state)
{
    if (!projectsGalleryStates().contains(state))
        return nullptr;
    auto *backend = new GalleryBackend(nullptr);
    if (state.startsWith(QLatin1String("page-"))) {
        if (state == QLatin1String("page-filled"))
            seed(*backend, 5);
        if (state == QLatin1String("page-failed"))
            backend->service().queue("GET", "/api/assistant/projects",
                                     devservice::ScriptedResponse::json(503, R"({"error":{"code":"unavailable","message":"Down."}})"));
        QWidget *window = windowFor(backend);
        window->layout()->addWidget(new ProjectsScreen(*listOf(backend, window), nullptr, window));
        return window;
    }
    if (state.startsWith(QLatin1String("section-")))
        return sidebar(backend, state == QLatin1String("section-collapsed"));
    if (state.endsWith(QLatin1String("-dialog")))
        return dialogOver(backend, state == QLatin1String("move-dialog"));
    if (state == QLatin1String("project"))
        return projectPage(backend);
    return labelBar(backend);
}

} // namespace lumaroq
