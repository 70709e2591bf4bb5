#include "vexarin_ai/api/chat_event.h"

namespace lumaroq {

std::optional<ChatEvent> chatEventFrom(const QString &type, const Json &data)
{
    const Json &object = data.is_object() ? data : Json::object();
    auto text = [&object](const char *key) { return json::text(json::member(object, key)); };
    if (type == u"task")
        return ChatTaskEvent {text("task_id"), text("message_id")};
    if (type == u"delta")
        return ChatDeltaEvent {text("text")};
    if (type == u"pending")
        return ChatPendingEvent {text("task_id")};
    if (type == u"receipt")
        return ChatReceiptEvent {Receipt::fromJson(object)};
    if (type == u"error") {
        const Json &scope = json::member(object, "scope");
        std::optional<QString> scopeText;
        if (scope.is_string() && !scope.get_ref<const std::string &>().empty())
            scopeText = json::qs(scope.get_ref<const std::string &>());
        return ChatErrorEvent {text("code"), text("message"), scopeText};
    }
    if (type == u"message") {
        const Json &message = json::member(object, "message");
        return ChatMessageEvent {Message::fromJson(message.is_object() ? message : Json::object())};
    }
    if (type == u"done")
        return ChatDoneEvent {};
    return std::nullopt;
}

} // namespace lumaroq
