#include "gallery/chat_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/chat/message/message_bubble.h"
#include "vexarin_ai/features/home/empty_home.h"
#include "vexarin_ai/features/home/scoped_routes.h"

#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

QStringList chatGalleryStates()
{
    return {QStringLiteral("empty-narrow"), QStringLiteral("empty-wide"), QStringLiteral("empty-open"),
            QStringLiteral("streaming"), QStringLiteral("approval"), QStringLiteral("balance"),
            QStringLiteral("free-limit"), QStringLiteral("jump"), QStringLiteral("selection")};
}

QSize chatGallerySize(const QString &state)
{
    if (state == QLatin1String("empty-narrow"))
        return QSize(460, 820);
    if (state.startsWith(QLatin1String("empty")))
        return QSize(1200, 820);
    return QSize(900, 760);
}

int chatGalleryDelayMs(const QString &state)
{
    if (state == QLatin1String("streaming"))
        return 2600;
    if (state == QLatin1String("approval") || state == QLatin1String("jump") || state == QLatin1String("selection"))
        return 3500;
    return 1500;
}

QWidget *makeChatGalleryPage(const QString &state)
{
    if (!chatGalleryStates().contains(state))
        return nullptr;
    auto *window = new QWidget;
    auto *backend = new GalleryBackend(window);
    auto *scope = new SignedInScope(backend->services(), {}, window);
    std::optional<QString> conversation;
    std::optional<QString> initial;
    {
        std::lock_guard guard(backend->service().stateMutex());
        if (state == QLatin1String("streaming")) {
            // Slow enough that the picture catches the turn running as a task.
            backend->assistant().deltaPauseMs = 400;
            initial = QStringLiteral("/task Summarise the quarterly numbers in the attached file.");
        } else if (state == QLatin1String("approval")) {
            initial = QStringLiteral("/approval Write the summary into notes.txt in my workspace.");
        } else if (state == QLatin1String("balance")) {
            initial = QStringLiteral("/balance Draft a reply to the customer.");
        } else if (state == QLatin1String("free-limit")) {
            initial = QStringLiteral("/free-limit Draft a reply to the customer.");
        } else if (state == QLatin1String("jump") || state == QLatin1String("selection")) {
            auto &store = backend->assistant();
            devservice::AssistantStore::Json messages = devservice::AssistantStore::Json::array();
            for (int i = 0; i < 24; ++i) {
                const bool user = i % 2 == 0;
                messages.push_back({{"id", "g-" + std::to_string(i)}, {"role", user ? "user" : "assistant"},
                                    {"status", "done"},
                                    {"content", user ? "Question " + std::to_string(i / 2 + 1) + ": what comes next?"
                                                     : std::string("Here is the next step, with a list:\n\n- one\n- two\n- "
                                                                   "three\n\nand a closing line.")}});
            }
            store.conversations.push_back({{"id", store.nextId}, {"title", "A long conversation"},
                                           {"project_id", nullptr}, {"model", "auto"}, {"pinned", false},
                                           {"archived", false}, {"last_message_at", nullptr},
                                           {"messages", std::move(messages)}});
            conversation = QString::number(store.nextId++);
        }
    }

    QPointer<MeController> me(&scope->me());
    ChatContext chat {backend->services().api()};
    chat.refreshAccount = [me] {
        if (me)
            me->refresh();
    };
    auto *page = new ChatPage(chat, chatViewContextOf(*scope), conversation, std::nullopt, initial, window);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    new VexarinSnackBarHost(window);

    QPointer<ChatPage> target(page);
    if (state == QLatin1String("empty-open")) {
        QTimer::singleShot(300, page, [target] {
            if (target && target->body() && target->body()->emptyHome())
                target->body()->emptyHome()->toggle(QStringLiteral("write"));
        });
    } else if (state == QLatin1String("jump")) {
        QTimer::singleShot(1500, page, [target] {
            if (target && target->body() && target->body()->list()) {
                QScrollBar *bar = target->body()->list()->verticalScrollBar();
                bar->setValue(bar->maximum() / 2);
            }
        });
    } else if (state == QLatin1String("selection")) {
        // A drag as the pointer makes it, from inside the last question into the answer under it.
        QTimer::singleShot(1500, page, [target] {
            ChatMessageList *list = target && target->body() ? target->body()->list() : nullptr;
            const QList<MessageBubble *> bubbles = list ? list->bubbles() : QList<MessageBubble *>();
            QWidget *question = nullptr;
            MarkdownTextView *answer = nullptr;
            for (MessageBubble *bubble : bubbles) {
                if (bubble->inputs().message.role == MessageRole::user)
                    question = bubble->findChild<QWidget *>(QStringLiteral("user-bubble-") + bubble->inputs().message.id);
                else if (question && !bubble->findChildren<MarkdownTextView *>().isEmpty())
                    answer = bubble->findChildren<MarkdownTextView *>().last();
            }
            if (!question || !answer)
                return;
            const auto send = [](QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(to, &event);
            };
            const QPoint from(question->width() / 2, question->height() / 2);
            const QPoint to(answer->width() / 3, answer->height() / 2);
            send(question, QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(answer, QEvent::MouseMove, to, Qt::LeftButton);
            send(answer, QEvent::MouseButtonRelease, to, Qt::NoButton);
        });
    }
    return window;
}

} // namespace lumaroq
