#include "vexarin_ai/features/chat/chat_calls.h"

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
    return calls;
}

} // namespace lumaroq
