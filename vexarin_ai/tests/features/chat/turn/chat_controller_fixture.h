#pragma once

// A chat controller over service calls that the test answers by hand, with a clock the test sets.

#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/tests/support/chat_fakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq::test {

using namespace std::chrono_literals;

inline QStringList ids(const QList<Message> &messages)
{
    QStringList out;
    for (const auto &m : messages)
        out.append(m.id);
    return out;
}

class ChatControllerTest : public ::testing::Test {
protected:
    ChatController &make(std::optional<QString> conversationId = QStringLiteral("c1"))
    {
        ChatControllerOptions options;
        options.clock = [this] { return clock; };
        options.polling.interval = 1ms;
        options.polling.maxInterval = 4ms;
        chat = std::make_unique<ChatController>(service.calls(), std::move(conversationId), service.create(), &notices,
                                                [this] { ++finished; }, std::nullopt, options);
        QObject::connect(chat.get(), &ChatController::changed, [this] { ++notifications; });
        return *chat;
    }

    // Starts a send and leaves it running; its result lands in `sent`.
    void startSend(const QString &text)
    {
        sent.reset();
        keep(chat->send(text), &sent);
    }

    // A send of an existing chat whose stream is open.
    FakeStream &streaming(const QString &text = QStringLiteral("Hi"))
    {
        startSend(text);
        EXPECT_FALSE(service.streams.empty());
        return service.stream();
    }

    const Message &answer() const { return chat->messages().back(); }

    test::FakeChatService service;
    test::RecordingNotices notices;
    QDateTime clock {QDate(2026, 12, 15), QTime(10, 0)};
    int finished = 0;
    int notifications = 0;
    std::optional<bool> sent;
    std::unique_ptr<ChatController> chat;
};

} // namespace lumaroq::test
