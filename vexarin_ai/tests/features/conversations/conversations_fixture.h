#pragma once

// The conversation library over the in-process stand-in: conversations laid into its store (which
// lists the pinned first, each part newest first), answers scripted per route, and the requests
// that reached it.

#include "vexarin_ai/tests/support/scripted_app_fixture.h"

#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_kit/session/vexarin_key_value_store.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumaroq::test {

using namespace std::chrono_literals;

// A key-value store in memory whose answers can be held back or refused.
class ScriptedStore : public VexarinKeyValueStore {
public:
    std::map<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    std::chrono::milliseconds readDelay {0};
    int reads = 0; // answered (or refused), after their delay
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (readDelay.count() > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(readDelay);
            co_await qCoro(&timer, &QTimer::timeout);
        }
        ++reads;
        if (failReads)
            throw std::runtime_error("the store cannot be read");
        const auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        if (failWrites)
            throw std::runtime_error("the store cannot be written");
        values[key] = value;
        co_return;
    }
    QCoro::Task<> del(QString key) override
    {
        values.erase(key);
        co_return;
    }
};

// A window as the program's: a navigator whose first page the test fills, and a snack-bar host.
struct LibraryWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    VexarinNavigator *navigator = nullptr;
    VexarinSnackBarHost *snacks = nullptr;

    LibraryWindow()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new VexarinNavigator(window.get());
        layout->addWidget(navigator);
        snacks = new VexarinSnackBarHost(window.get());
        window->resize(420, 700);
    }

    void show(QWidget *firstPage)
    {
        (void)navigator->push(firstPage);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    ~LibraryWindow()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

struct ConversationsFixture : ScriptedAppFixture {
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();

    void SetUp() override
    {
        AppFixture::SetUp();
        signIn("u1");
        // Without the stand-in's welcome conversation: each test lays out its own library.
        std::lock_guard guard(service.stateMutex());
        assistant->conversations.clear();
    }

    // A conversation in the stand-in's store; its id. Of the pinned, and of the others, the one seeded
    // last is listed first.
    QString seed(const std::string &title, const char *lastMessageAt = nullptr, bool pinned = false,
                 bool archived = false, std::optional<QString> projectId = std::nullopt)
    {
        std::lock_guard guard(service.stateMutex());
        const long long id = assistant->nextId++;
        assistant->conversations.push_back(
            {{"id", id}, {"title", title}, {"project_id", projectId ? Json(projectId->toLongLong()) : Json(nullptr)},
             {"model", "auto"}, {"pinned", pinned}, {"archived", archived},
             {"last_message_at", lastMessageAt ? Json(lastMessageAt) : Json(nullptr)}, {"messages", Json::array()}});
        return QString::number(id);
    }

    // Only the stand-in's store changes: the client sees it at its next load.
    void setStored(const QString &id, const char *key, Json value)
    {
        std::lock_guard guard(service.stateMutex());
        for (Json &c : assistant->conversations) {
            if (std::to_string(c["id"].get<long long>()) == id.toStdString())
                c[key] = std::move(value);
        }
    }

    Json stored(const QString &id)
    {
        std::lock_guard guard(service.stateMutex());
        for (const Json &c : assistant->conversations) {
            if (std::to_string(c["id"].get<long long>()) == id.toStdString())
                return c;
        }
        return nullptr;
    }

    void setPageSize(size_t rows)
    {
        std::lock_guard guard(service.stateMutex());
        assistant->conversationPageSize = rows;
    }

    // A listing of the given rows, as the service would answer it.
    void scriptPage(const std::string &path, Json items, Json nextCursor = nullptr,
                    std::chrono::milliseconds delay = {})
    {
        script("GET", path, 200, Json {{"data", {{"items", std::move(items)}, {"next_cursor", nextCursor}}}}.dump(),
               delay);
    }

    static Json summary(const std::string &id, const std::string &title = "", Json lastMessageAt = nullptr,
                        bool pinned = false)
    {
        return {{"id", id}, {"title", title}, {"project_id", nullptr}, {"last_message_at", lastMessageAt},
                {"pinned", pinned}, {"archived", false}};
    }

    size_t writesTo(const QString &id) const
    {
        return requestsTo("PATCH", conversationPath(id)).size() + requestsTo("DELETE", conversationPath(id)).size();
    }

    static constexpr const char *listPath = "/api/assistant/conversations";
    static std::string conversationPath(const QString &id) { return std::string(listPath) + "/" + id.toStdString(); }

    static QStringList idsOf(const QList<ConversationSummary> &rows)
    {
        QStringList out;
        for (const ConversationSummary &row : rows)
            out.append(row.id);
        return out;
    }

    // Waits for a task that must fail and gives whether it did.
    template<typename T>
    static bool fails(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception &) {
            return true;
        }
        return false;
    }
};

} // namespace lumaroq::test
