#pragma once

// A chat page in a shown window against the in-process stand-in, signed in as the program signs in.

#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/message/read_aloud_controller.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/tests/support/chat_controller_service_fixture.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq::test {

// Remembers what it was asked to say; an utterance lasts until stopped.
struct SilentSpeaker : Speaker {
    int stops = 0;
    QStringList said;
    VexarinSharedFuture<void> end = VexarinSharedFuture<void>::pending();
    QCoro::Task<> speak(QString text) override
    {
        said.append(text);
        const auto until = end;
        co_await until;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        end.complete();
        end = VexarinSharedFuture<void>::pending();
        co_return;
    }
};

class ChatPageTest : public ChatControllerServiceTest {
protected:
    void SetUp() override
    {
        ChatControllerServiceTest::SetUp();
        models = std::make_unique<ModelsController>(*api);
        auto speaker = std::make_unique<SilentSpeaker>();
        speakerPtr = speaker.get();
        reader = std::make_unique<ReadAloudController>(std::move(speaker));
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(std::chrono::milliseconds(50));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        models.reset();
        ChatControllerServiceTest::TearDown();
    }

    ChatViewContext view()
    {
        ChatViewContext v;
        v.l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
        v.answers.strings = v.l10n.strings;
        v.models = models.get();
        v.readAloud = reader.get();
        v.refreshConversations = [this] { ++libraryRefreshes; };
        v.answers.openExternal = [this](const QUrl &url) { openedLinks.append(url); };
        return v;
    }

    ChatPage &open(std::optional<QString> id = std::nullopt, std::optional<QString> initialText = std::nullopt,
                   QSize size = QSize(900, 700))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        if (withNavigation) {
            navigation = new QToolButton(window.get());
            navigation->setObjectName(QStringLiteral("navigation"));
            navigation->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(navigation);
        }
        ChatContext context {*api, &notices, [this] { ++accountRefreshes; }};
        context.options.polling.interval = std::chrono::milliseconds(20);
        page = new ChatPage(context, view(), std::move(id), std::nullopt, std::move(initialText), window.get());
        column->addWidget(page);
        snacks = new VexarinSnackBarHost(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return *page;
    }

    ChatBody &body() const { return *page->body(); }
    ChatController &chat() const { return *page->controller(); }
    QPlainTextEdit *field() const { return body().field(); }

    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    // A conversation of the stand-in with `count` finished messages; gives its id.
    QString conversationOf(int count, const std::string &answer = "An answer of one line.")
    {
        std::lock_guard guard(service.stateMutex());
        Json messages = Json::array();
        for (int i = 0; i < count; ++i) {
            const bool user = i % 2 == 0;
            messages.push_back({{"id", "m-" + std::to_string(i + 1)}, {"role", user ? "user" : "assistant"},
                                {"status", "done"}, {"content", user ? "Question " + std::to_string(i / 2 + 1) : answer}});
        }
        const long long id = store->nextId++;
        store->conversations.push_back({{"id", id}, {"title", "Long"}, {"project_id", nullptr}, {"model", "auto"},
                                        {"pinned", false}, {"archived", false}, {"last_message_at", nullptr},
                                        {"messages", std::move(messages)}});
        return QString::number(id);
    }

    void type(const QString &text)
    {
        field()->setFocus();
        field()->setPlainText(text);
    }

    // Escape as the focused control sends it: what nobody takes goes up to the parents.
    bool escape(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        press.ignore();
        QApplication::sendEvent(target, &press);
        return press.isAccepted();
    }

    void pace(int ms)
    {
        std::lock_guard guard(service.stateMutex());
        store->deltaPauseMs = ms;
    }

    std::unique_ptr<QWidget> window;
    // A control ahead of the page in the window's focus chain, as the program's sidebar is: where Qt, left to itself,
    // passes the focus of a chat's control that goes.
    bool withNavigation = false;
    QToolButton *navigation = nullptr;
    ChatPage *page = nullptr;
    VexarinSnackBarHost *snacks = nullptr;
    std::unique_ptr<ModelsController> models;
    std::unique_ptr<ReadAloudController> reader;
    SilentSpeaker *speakerPtr = nullptr;
    int libraryRefreshes = 0;
    QList<QUrl> openedLinks;
};

} // namespace lumaroq::test
