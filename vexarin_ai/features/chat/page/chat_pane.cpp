#include "vexarin_ai/features/chat/page/chat_pane.h"

#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"

#include <QVBoxLayout>

namespace lumaroq {

ChatPane::ChatPane(ChatController &chat, ConversationOpener opener, ChatViewContext view, QWidget *tools,
                   QWidget *parent)
    : QWidget(parent), m_chat(&chat), m_library(view.conversations),
      m_titleBar(new ChatTitleBar(tools, this, view.projects)),
      m_body(new ChatBody(std::move(view), chat, std::move(opener), false, this))
{
    setObjectName(QStringLiteral("chat-pane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_body, 1);
    connect(&chat, &ChatController::changed, this, &ChatPane::updateTitle);
    if (m_library)
        connect(m_library, &ConversationListController::changed, this, &ChatPane::updateTitle);
    updateTitle();
}

void ChatPane::updateTitle()
{
    if (!m_chat)
        return;
    const std::optional<QString> &id = m_chat->conversationId();
    const std::optional<ConversationSummary> row = m_library && id ? m_library->rowOf(*id) : std::nullopt;
    m_titleBar->setTitle(row && !row->title.isEmpty() ? row->title : m_chat->title());
    m_titleBar->setProjectId(row ? row->projectId : m_chat->projectId());
}

} // namespace lumaroq
