#include "vexarin_ai/features/chat/turn/chat_calls.h"

#include "vexarin_ai/api/assistant_api.h"

namespace lumaroq {

ChatCalls ChatCalls::of(AssistantApi &api)
{
    ChatCalls calls;
    calls.conversation = [&api](QString id) { return api.conversation(std::move(id)); };
    calls.sendMessage = [&api](QString id, QString content, QStringList attachmentIds, std::optional<QString> model,
                               AbortSignal abort) {
        return api.sendMessage(std::move(id), std::move(content), std::move(attachmentIds), std::move(model),
                               std::move(abort));
    };
    calls.uploadAttachment = [&api](QString id, QByteArray bytes, QString fileName) {
        return api.uploadAttachment(std::move(id), std::move(bytes), std::move(fileName));
    };
    calls.task = [&api](QString taskId) { return api.task(std::move(taskId)); };

    calls.editMessage = [&api](QString id, QString messageId, QString content, AbortSignal abort) {
        return api.editMessage(std::move(id), std::move(messageId), std::move(content), std::move(abort));
    };
    calls.regenerate = [&api](QString messageId, AbortSignal abort) {
        return api.regenerate(std::move(messageId), std::move(abort));
    };
    calls.retryStronger = [&api](QString messageId, AbortSignal abort) {
        return api.retryStronger(std::move(messageId), std::move(abort));
    };
    calls.undoLastTurn = [&api](QString id) { return api.undoLastTurn(std::move(id)); };
    calls.forkConversation = [&api](QString id, QString messageId) {
        return api.forkConversation(std::move(id), std::move(messageId));
    };
    calls.approve = [&api](QString approvalId) { return api.approve(std::move(approvalId)); };
    calls.reject = [&api](QString approvalId) { return api.reject(std::move(approvalId)); };
    calls.fileBytes = [&api](QString fileId) { return api.fileBytes(std::move(fileId)); };
    return calls;
}

} // namespace lumaroq
