#pragma once

#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"

#include <QPointer>
#include <QWidget>

namespace lumaroq {

class ChatTitleBar;

// The conversation pane of the wide layout: the title bar over the chat's body. The shell owns the
// controller and makes a new pane for another one; the shell's own drop target covers the pane.
// The title is the library's for the conversation when it lists one with a title, else the
// controller's; the project is the library row's when it lists the conversation, so a move made in
// the library shows at once, else the controller's.
class ChatPane : public QWidget {
    Q_OBJECT
public:
    ChatPane(ChatController &chat, ConversationOpener opener, ChatViewContext view, QWidget *tools = nullptr,
             QWidget *parent = nullptr);

    ChatTitleBar *titleBar() const { return m_titleBar; }
    ChatBody *body() const { return m_body; }

private:
    void updateTitle();

    QPointer<ChatController> m_chat;
    QPointer<ConversationListController> m_library;
    ChatTitleBar *m_titleBar;
    ChatBody *m_body;
};

} // namespace lumaroq
