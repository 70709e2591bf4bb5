// The four operations of AssistantApi whose answer is a stream of chat events.
#include "vexarin_ai/api/assistant_api.h"

#include "vexarin_ai/api/assistant_paths.h"

namespace lumaroq {

ChatStream AssistantApi::sendMessage(QString conversationId, QString content, QStringList attachmentIds,
                                     std::optional<QString> model, AbortSignal abort)
{
    Json body = Json::object();
    body["content"] = json::str(content);
    if (!attachmentIds.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : attachmentIds)
            ids.push_back(json::str(id));
        body["attachment_ids"] = std::move(ids);
    }
    if (model)
        body["model"] = json::str(*model);
    return openChatStream(&m_client, &m_http, &m_termsGate,
                          QStringLiteral("/assistant/conversations/%1/messages").arg(assistantPathSegment(conversationId)),
                          std::move(body), std::move(abort));
}

ChatStream AssistantApi::editMessage(QString conversationId, QString messageId, QString content, AbortSignal abort)
{
    Json body = Json::object();
    body["content"] = json::str(content);
    return openChatStream(&m_client, &m_http, &m_termsGate,
                          QStringLiteral("/assistant/conversations/%1/messages/%2/edit")
                              .arg(assistantPathSegment(conversationId), assistantPathSegment(messageId)),
                          std::move(body), std::move(abort));
}

ChatStream AssistantApi::regenerate(QString messageId, AbortSignal abort)
{
    return openChatStream(&m_client, &m_http, &m_termsGate,
                          QStringLiteral("/assistant/messages/%1/regenerate").arg(assistantPathSegment(messageId)),
                          Json::object(), std::move(abort));
}

ChatStream AssistantApi::retryStronger(QString messageId, AbortSignal abort)
{
    return openChatStream(&m_client, &m_http, &m_termsGate,
                          QStringLiteral("/assistant/messages/%1/stronger").arg(assistantPathSegment(messageId)),
                          Json::object(), std::move(abort));
}

} // namespace lumaroq
