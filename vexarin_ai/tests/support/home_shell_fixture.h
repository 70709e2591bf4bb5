#pragma once

// The whole program's root signed in against the in-process stand-in, with a desktop integration
// over a fake host, so that the home shell sits where the gates put it: on the root navigator,
// inside the quick-ask layer.

#include "vexarin_ai/app/auth_gate.h"
#include "vexarin_ai/app/vexarin_ai_app.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/home/home_shell.h"
#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/tests/support/fake_desktop_host.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QKeyEvent>

namespace lumaroq::test {

// Counts the key presses that reach a control, to tell a consumed shortcut from one passed on.
struct KeysSeen : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            ++presses;
        return false;
    }
};

class HomeShellTest : public AppFixture {
protected:
    FakeDesktopHost host;
    std::shared_ptr<InMemorySecureStorage> desktopStorage = std::make_shared<InMemorySecureStorage>();
    std::unique_ptr<DesktopController> desktop;
    std::unique_ptr<VexarinAiApp> app;

    void SetUp() override
    {
        AppFixture::SetUp();
        desktop = std::make_unique<DesktopController>(host, std::make_shared<VexarinSecureStore>(desktopStorage));
        // Made again with the desktop integration in it.
        makeServices(desktop.get());
        storage->put(AppServices::welcomeKey(QStringLiteral("u1")), QStringLiteral("1"));
        std::lock_guard guard(service.stateMutex());
        assistant->deltaPauseMs = 2;
    }

    void TearDown() override
    {
        app.reset();
        settle();
        AppFixture::TearDown();
        desktop.reset();
    }

    // Signs in and shows the program at that size; gives the shell once its layout is decided.
    HomeShell &open(QSize size = QSize(1100, 760), bool signInFirst = true)
    {
        if (signInFirst)
            signIn("u1");
        app = std::make_unique<VexarinAiApp>(*services, AuthGate::Options {});
        new VexarinSnackBarHost(app.get());
        app->resize(size);
        app->show();
        QApplication::setActiveWindow(app.get());
        EXPECT_TRUE(spinUntil([&] { return shell() && shell()->isVisible(); }));
        return *shell();
    }

    HomeShell *shell() const { return app ? app->findChild<HomeShell *>() : nullptr; }
    VexarinNavigator &navigator() const { return *app->navigator(); }
    ConversationListController &library() const { return shell()->routes().conversations; }

    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return app->findChild<T *>(key);
    }

    // Objects handed to deleteLater outside any event loop go only when asked for; twice, since a
    // replaced chat pane's deletion hands its controller to deleteLater. Each round first lets what is
    // queued run dry, which on a busy machine can outlast the short spin.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            spin(std::chrono::milliseconds(30));
            EXPECT_TRUE(settleEvents());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A conversation of the stand-in with `count` finished messages; gives its id.
    QString conversationOf(int count, const std::string &title = "Kept", const std::string &answer = "An answer.")
    {
        std::lock_guard guard(service.stateMutex());
        Json messages = Json::array();
        for (int i = 0; i < count; ++i) {
            const bool user = i % 2 == 0;
            messages.push_back({{"id", "m-" + std::to_string(i + 1)}, {"role", user ? "user" : "assistant"},
                                {"status", "done"},
                                {"content", user ? "Question " + std::to_string(i / 2 + 1) : answer}});
        }
        const long long id = assistant->nextId++;
        assistant->conversations.push_back({{"id", id}, {"title", title}, {"project_id", nullptr}, {"model", "auto"},
                                            {"pinned", false}, {"archived", false},
                                            {"last_message_at", "2026-12-16T09:00:00Z"},
                                            {"messages", std::move(messages)}});
        return QString::number(id);
    }

    void pace(int ms)
    {
        std::lock_guard guard(service.stateMutex());
        assistant->deltaPauseMs = ms;
    }

    // Sends the key to the target as the focused control would get it; true when it was consumed
    // before the target saw it.
    bool consumed(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  bool repeat = false, QEvent::Type type = QEvent::KeyPress)
    {
        KeysSeen seen;
        target->installEventFilter(&seen);
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QApplication::sendEvent(target, &event);
        target->removeEventFilter(&seen);
        return seen.presses == 0;
    }
};

} // namespace lumaroq::test
