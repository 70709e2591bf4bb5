#include "gallery/home_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/home/home_shell.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

using Json = devservice::AssistantStore::Json;

// A few conversations for the library, one of them finished, with code in its answer.
QString seed(devservice::AssistantStore &store)
{
    const char *titles[] = {"Quarterly numbers", "Trip to Tallinn", "Blender scene clean-up", "Reply to the landlord"};
    QString first;
    for (const char *title : titles) {
        Json messages = Json::array();
        messages.push_back({{"id", "q-" + std::to_string(store.nextId)}, {"role", "user"}, {"status", "done"},
                            {"content", std::string("Help me with: ") + title}});
        messages.push_back({{"id", "a-" + std::to_string(store.nextId)}, {"role", "assistant"}, {"status", "done"},
                            {"content", "Here is a start:\n\n```python\ntotal = sum(rows)\nprint(total)\n```\n"}});
        store.conversations.push_back({{"id", store.nextId}, {"title", title}, {"project_id", nullptr},
                                       {"model", "auto"}, {"pinned", false}, {"archived", false},
                                       {"last_message_at", "2026-12-16T09:00:00Z"}, {"messages", std::move(messages)}});
        if (first.isEmpty())
            first = QString::number(store.nextId);
        ++store.nextId;
    }
    return first;
}

} // namespace

QStringList homeGalleryStates()
{
    return {QStringLiteral("wide"), QStringLiteral("collapsed"), QStringLiteral("narrow"), QStringLiteral("narrow-chat"),
            QStringLiteral("narrow-panel")};
}

QSize homeGallerySize(const QString &state)
{
    return state.startsWith(QLatin1String("narrow")) ? QSize(460, 820) : QSize(1280, 820);
}

QWidget *makeHomeGalleryPage(const QString &state)
{
    if (!homeGalleryStates().contains(state))
        return nullptr;
    auto *window = new QWidget;
    auto *backend = new GalleryBackend(window);
    QString first;
    {
        std::lock_guard guard(backend->service().stateMutex());
        backend->assistant().deltaPauseMs = 300;
        first = seed(backend->assistant());
    }
    auto *scope = new SignedInScope(backend->services(), {}, window);
    auto *navigator = new VexarinNavigator(window);
    backend->services().setNavigator(navigator);
    auto *shell = new HomeShell(*scope);
    (void)navigator->push(shell);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(navigator);
    new VexarinSnackBarHost(window);

    QPointer<HomeShell> home(shell);
    QTimer::singleShot(300, window, [home, state, first] {
        if (!home)
            return;
        if (state == QLatin1String("wide")) {
            home->openConversation(first);
            home->panel().open(QStringLiteral("total = sum(rows)\nprint(total)\n"), QStringLiteral("python"), false,
                               QStringLiteral("python"));
            QTimer::singleShot(500, home, [home] {
                if (home && home->chat())
                    (void)home->chat()->send(QStringLiteral("/slow Now explain the numbers line by line."));
            });
        } else if (state == QLatin1String("collapsed")) {
            home->openConversation(first);
            home->toggleSidebar();
        } else if (state == QLatin1String("narrow-chat")) {
            home->openConversation(first);
        } else if (state == QLatin1String("narrow-panel")) {
            home->panel().open(QStringLiteral("total = sum(rows)\nprint(total)\n"), QStringLiteral("python"), false,
                               QStringLiteral("python"));
        }
    });
    return window;
}

} // namespace lumaroq
