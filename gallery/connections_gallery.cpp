#include "gallery/connections_gallery.h"

#include "gallery/gallery_backend.h"

#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/chat/approvals/approval_card.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/connections/connections_screen.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

void queueList(devservice::DevService &service, int status, std::string body, std::chrono::milliseconds delay = {})
{
    auto response = devservice::ScriptedResponse::json(status, std::move(body));
    response.delay = delay;
    service.queue("GET", "/api/assistant/connections", std::move(response));
}

QWidget *connectionsPage(const QString &state, GalleryBackend *backend)
{
    auto &service = backend->service();
    if (state == QLatin1String("connections-loading"))
        queueList(service, 200, R"({"data":[]})", std::chrono::hours(1));
    if (state == QLatin1String("connections-error"))
        queueList(service, 503, R"({"error":{"code":"unavailable","message":"Down."}})");
    auto *window = new QWidget;
    backend->setParent(window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ConnectionsScreen(backend->services(), backend->directory(), window);
    layout->addWidget(screen);
    new VexarinSnackBarHost(window);
    if (state == QLatin1String("connections-busy")) {
        // Press Connect once the list is there, with a fresh list that takes its time.
        auto press = [screen, &service] {
            if (auto *button = screen->findChild<QPushButton *>(QStringLiteral("connection-connect-drive"))) {
                queueList(service, 200, R"({"data":[]})", std::chrono::hours(1));
                button->click();
            }
        };
        QTimer::singleShot(500, screen, press);
    }
    if (state == QLatin1String("connections-returned"))
        QTimer::singleShot(500, screen, [backend] {
            backend->services().handleDeepLink(QUrl(QStringLiteral("vexarin-ai://connections/done?server=web&status=connected")));
        });
    return window;
}

Approval approvalOf(const std::string &json)
{
    return Approval::fromJson(Json::parse(json));
}

QWidget *approvalPage(const QString &state, GalleryBackend *backend)
{
    auto *window = new QWidget;
    backend->setParent(window);
    auto *temp = new QTemporaryDir;
    const QString workspace = QDir(temp->path()).canonicalPath();
    QObject::connect(window, &QObject::destroyed, [temp] { delete temp; });
    QFile notes(workspace + QStringLiteral("/notes.md"));
    if (notes.open(QIODevice::WriteOnly))
        notes.write("# Notes\n\n- Buy milk\n- Buy milk\n");
    notes.close();

    ApprovalCardContext context;
    context.directory = &backend->directory();
    context.device = &backend->device(workspace);
    const std::string ws = workspace.toStdString();
    Approval approval;
    if (state == QLatin1String("approval-other")) {
        approval = approvalOf(R"({"id":"apr-1","server":"mail","tool":"send_mail","risk":"write",
            "arguments":{"to":["ada@example.org"],"subject":"Numbers","draft":false,"priority":2,"cc":null},
            "expires_at":"2030-01-01T12:30:00Z"})");
    } else if (state == QLatin1String("approval-read")) {
        approval = approvalOf(R"({"id":"apr-2","server":"local-files","tool":"read_file","risk":"read",
            "arguments":"{\"path\":\"notes.md\",\"limit\":40}"})");
    } else if (state == QLatin1String("approval-command")) {
        approval = approvalOf(R"({"id":"apr-3","server":"local-files","tool":"run_command","risk":"destructive",
            "arguments":{"command":"git status --short && npm test","cwd":")" + ws + R"("}})");
    } else if (state == QLatin1String("approval-new-file")) {
        approval = approvalOf(R"({"id":"apr-4","server":"local-files","tool":"write_file","risk":"write",
            "arguments":{"path":"plan.md","content":"# Plan\n\n1. Read the numbers\n2. Write the summary\n3. Send it to Ada\n"}})");
    } else if (state == QLatin1String("approval-edit")) {
        approval = approvalOf(R"({"id":"apr-5","server":"local-files","tool":"edit_file","risk":"write",
            "arguments":{"path":"notes.md","old_text":"# Notes\n","new_text":"# Notes for Monday\n"}})");
    } else if (state == QLatin1String("approval-edit-fails")) {
        approval = approvalOf(R"({"id":"apr-6","server":"local-files","tool":"edit_file","risk":"write",
            "arguments":{"path":"notes.md","old_text":"- Buy milk\n","new_text":"- Buy oat milk\n"}})");
    } else if (state == QLatin1String("approval-expired")) {
        approval = approvalOf(R"({"id":"apr-7","server":"web","tool":"fetch_page","risk":"write",
            "arguments":{"url":"https://example.org"},"expires_at":"2020-01-01T00:00:00Z"})");
    } else {
        delete window;
        return nullptr;
    }
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new ApprovalCard(approval, [] {}, [] {}, false, context, window));
    layout->addStretch(1);
    return window;
}

} // namespace

QStringList connectionsGalleryStates()
{
    return {QStringLiteral("connections"),         QStringLiteral("connections-loading"),
            QStringLiteral("connections-error"),   QStringLiteral("connections-busy"),
            QStringLiteral("connections-returned"), QStringLiteral("approval-other"),
            QStringLiteral("approval-read"),       QStringLiteral("approval-command"),
            QStringLiteral("approval-new-file"),   QStringLiteral("approval-edit"),
            QStringLiteral("approval-edit-fails"), QStringLiteral("approval-expired")};
}

QWidget *makeConnectionsGalleryPage(const QString &state)
{
    if (!connectionsGalleryStates().contains(state))
        return nullptr;
    auto *backend = new GalleryBackend(nullptr);
    if (state.startsWith(QLatin1String("connections")))
        return connectionsPage(state, backend);
    return approvalPage(state, backend);
}

} // namespace lumaroq
