#pragma once

#include "vexarin_ai/api/abort_signal.h"
#include "vexarin_ai/api/records/attachment.h"
#include "vexarin_ai/api/chat_stream.h"
#include "vexarin_ai/api/records/conversation.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/api/records/undone_turn.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumaroq {

class AssistantApi;

// The service calls of a chat, each as AssistantApi makes it; tests put their own in place.
struct ChatCalls {
    using SendMessage = std::function<ChatStream(QString conversationId, QString content, QStringList attachmentIds,
                                                 std::optional<QString> model, AbortSignal abort)>;

    std::function<QCoro::Task<Conversation>(QString conversationId)> conversation;
    SendMessage sendMessage;
    std::function<QCoro::Task<Attachment>(QString conversationId, QByteArray bytes, QString fileName)> uploadAttachment;
    std::function<QCoro::Task<Task>(QString taskId)> task;

    // The turn operations.
    using EditMessage = std::function<ChatStream(QString conversationId, QString messageId, QString content,
                                                 AbortSignal abort)>;
    using RerunMessage = std::function<ChatStream(QString messageId, AbortSignal abort)>;
    EditMessage editMessage;
    RerunMessage regenerate;
    RerunMessage retryStronger;
    std::function<QCoro::Task<UndoneTurn>(QString conversationId)> undoLastTurn;
    std::function<QCoro::Task<QString>(QString conversationId, QString messageId)> forkConversation;
    std::function<QCoro::Task<Task>(QString approvalId)> approve;
    std::function<QCoro::Task<Task>(QString approvalId)> reject;
    std::function<QCoro::Task<QByteArray>(QString fileId)> fileBytes;

    // The calls of that client, which must outlive every chat that uses them.
    static ChatCalls of(AssistantApi &api);
};

} // namespace lumaroq
