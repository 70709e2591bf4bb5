#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace lumaroq {

enum class TurnNoticeKind { answer, approval, taskSucceeded, taskFailed };

// What the chat tells the desktop integration about a turn, which may show it as a notification.
struct TurnNotice {
    TurnNoticeKind kind = TurnNoticeKind::answer;
    QString conversationId; // opened when the user clicks the notification
    QString title;          // the conversation's title at that moment; may be empty
    QString text;           // an answer's full content; else empty
    std::optional<QString> tool; // for an approval: the tool that waits for it
    std::chrono::milliseconds elapsed {0}; // since the turn started; zero when that is unknown

    bool operator==(const TurnNotice &) const = default;
};

// Receives the chat's turn notices. It must return at once; the chat does not wait for it, and a
// failure inside it never reaches the chat.
class TurnNoticeSink {
public:
    virtual ~TurnNoticeSink() = default;
    virtual void notice(const TurnNotice &notice) = 0;
};

} // namespace lumaroq
