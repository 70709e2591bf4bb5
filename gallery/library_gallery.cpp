#include "gallery/library_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/features/conversations/archived_conversations_screen.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

using Json = devservice::AssistantStore::Json;

// An instant `days` calendar days before today at the given local hour, in the service's form.
std::string daysAgo(int days, int hour)
{
    const QDateTime at(QDate::currentDate().addDays(-days), QTime(hour, 0), Qt::LocalTime);
    return at.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

struct Seeded {
    const char *title;
    int days; // -1: no activity
    int hour;
    bool pinned;
    bool archived;
};

const Seeded kLibrary[] = {
    {"Quarterly report outline", 40, 9, true, false},
    {"Trip to Lisbon in May", 2, 10, true, false},
    {"", -1, 0, false, false},
    {"Why does my sourdough collapse?", 0, 8, false, false},
    {"Regex for Finnish postcodes", 0, 7, false, false},
    {"Birthday card for Ada", 1, 18, false, false},
    {"Compare two standing desks", 1, 9, false, false},
    {"Kitchen renovation budget with a title long enough to be cut at the row's end", 4, 12, false, false},
    {"Translate the lease into German", 6, 15, false, false},
    {"Notes from the design review", 12, 11, false, false},
    {"Bike gear ratios", 30, 17, false, false},
    {"Old tax questions", 20, 9, false, true},
    {"Wedding speech drafts", 60, 20, false, true},
    {"", 90, 10, false, true},
};

void seed(GalleryBackend &backend, bool library)
{
    std::lock_guard guard(backend.service().stateMutex());
    auto &store = backend.assistant();
    store.conversations.clear();
    store.projects.push_back({{"id", 700}, {"name", "Garden planning"}, {"instructions", nullptr},
                              {"updated_at", "2026-12-01T09:00:00.000Z"}, {"files", Json::array()}});
    if (!library)
        return;
    long long id = 900;
    // The stand-in lists the newest first: seed from the bottom up.
    for (auto it = std::rbegin(kLibrary); it != std::rend(kLibrary); ++it) {
        store.conversations.push_back({{"id", id++}, {"title", it->title}, {"project_id", nullptr}, {"model", "auto"},
                                       {"pinned", it->pinned}, {"archived", it->archived},
                                       {"last_message_at", it->days < 0 ? Json(nullptr) : Json(daysAgo(it->days, it->hour))},
                                       {"messages", Json::array()}});
    }
}

// A window as the program's: a navigator with the library as its first page, and a snack-bar host.
struct LibraryPage {
    QWidget *window;
    GalleryBackend *backend;
    VexarinNavigator *navigator;
    ConversationListController *list;
};

LibraryPage makeWindow()
{
    auto *window = new QWidget;
    auto *backend = new GalleryBackend(window);
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, HouseStyle::themeOf(window).pageBackground);
    window->setPalette(p);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new VexarinNavigator(window);
    layout->addWidget(navigator);
    new VexarinSnackBarHost(window);
    auto *list = new ConversationListController(backend->services().api(), backend->services().store(), {}, window);
    return {window, backend, navigator, list};
}

ConversationListView *showList(LibraryPage &page, bool projects = true)
{
    ConversationListViewContext context;
    context.l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    if (projects) {
        auto *owned = new ProjectsController(page.backend->services().api(), page.window);
        (void)owned->refresh();
        context.projects = owned;
    }
    context.undoDuration = std::chrono::minutes(10); // long enough for the picture
    auto *view = new ConversationListView(*page.list, context, [list = page.list](const QString &id) { list->select(id); });
    (void)page.navigator->push(view);
    return view;
}

// Runs once the first page is in.
void whenLoaded(LibraryPage &page, QWidget *view, std::function<void()> then)
{
    auto *timer = new QTimer(view);
    timer->setInterval(20);
    ConversationListController *list = page.list;
    QObject::connect(timer, &QTimer::timeout, view, [timer, list, then = std::move(then)] {
        if (list->loading())
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start();
}

} // namespace

QStringList libraryGalleryStates()
{
    return {QStringLiteral("groups"), QStringLiteral("menu"),  QStringLiteral("rename"), QStringLiteral("search-loading"),
            QStringLiteral("empty"),  QStringLiteral("failed"), QStringLiteral("undo"),  QStringLiteral("archived")};
}

QSize libraryGallerySize(const QString &state)
{
    Q_UNUSED(state);
    return {380, 760};
}

QWidget *makeLibraryGalleryPage(const QString &state)
{
    if (!libraryGalleryStates().contains(state))
        return nullptr;
    LibraryPage page = makeWindow();
    seed(*page.backend, state != QLatin1String("empty") && state != QLatin1String("failed"));
    if (state == QLatin1String("failed")) {
        page.backend->service().queue("GET", "/api/assistant/conversations",
                                      devservice::ScriptedResponse::json(
                                          503, R"({"error":{"code":"unavailable","message":"Down for a moment."}})"));
    }
    if (state == QLatin1String("search-loading")) {
        std::lock_guard guard(page.backend->service().stateMutex());
        page.backend->assistant().conversationPageSize = 6;
    }
    (void)page.list->refresh();
    ConversationListView *view = showList(page);
    ConversationListController *list = page.list;

    if (state == QLatin1String("groups")) {
        whenLoaded(page, view, [list] { list->select(list->items().value(3).id); });
    } else if (state == QLatin1String("menu")) {
        whenLoaded(page, view, [view, list] {
            const QString id = list->items().value(4).id;
            view->rows()->openMenu(id);
        });
    } else if (state == QLatin1String("rename")) {
        whenLoaded(page, view, [view, list] { view->rows()->startRename(list->items().value(5).id); });
    } else if (state == QLatin1String("search-loading")) {
        whenLoaded(page, view, [view, backend = page.backend] {
            // The next page answers slowly: the search is still loading when the picture is taken.
            auto slow = devservice::ScriptedResponse::json(
                200, Json {{"data", {{"items", Json::array()}, {"next_cursor", "12"}}}}.dump());
            slow.delay = std::chrono::seconds(30);
            backend->service().queue("GET", "/api/assistant/conversations", slow);
            view->searchField()->setText(QStringLiteral("invoice"));
        });
    } else if (state == QLatin1String("undo")) {
        whenLoaded(page, view, [view, list] {
            (void)deleteConversationWithUndo(view->actionContext(), list->items().value(6).id);
        });
    } else if (state == QLatin1String("archived")) {
        whenLoaded(page, view, [view] {
            if (auto *entry = view->findChild<QAbstractButton *>(QStringLiteral("conversation-archived")))
                entry->click();
        });
    }
    return page.window;
}

} // namespace lumaroq
