#pragma once

#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace lumaroq {

class ProjectLabel;

// A chat as a whole page: an app bar with the usual back button over the chat's body, which is its
// own file drop target. The page makes its controller and owns it: the controller lives as long as
// the shown conversation id stays the same, and the page's opener switches to another conversation
// (after a fork) with a fresh controller and body.
//
// A new chat opened with an initial text sends it once, after the first frame; a conversation
// opened later through the opener does not send it again. Escape that nothing inside took (the body
// takes it to stop a running turn) goes back as the back button does.
//
// The app bar's title is the chip of the chat's project ("chat-project"): for a new chat the project
// it is opened in; it hides itself without a project or a projects list.
//
// Key texts: "chat-page", "chat-back".
class ChatPage : public QWidget {
    Q_OBJECT
public:
    ChatPage(ChatContext chat, ChatViewContext view, std::optional<QString> conversationId = std::nullopt,
             std::optional<QString> projectId = std::nullopt, std::optional<QString> initialText = std::nullopt,
             QWidget *parent = nullptr);
    ~ChatPage() override;

    // The conversation shown, none for a new chat not yet created.
    const std::optional<QString> &id() const { return m_id; }
    ChatController *controller() const { return m_controller; }
    ChatBody *body() const { return m_body; }
    const ConversationOpener &opener() const { return m_opener; }
    // Hands the controller, undisposed and with its turn still running, to whoever shows the chat
    // next (the wide layout taking over when the window widens) and leaves the page empty: its body
    // goes, and the page no longer disposes the controller. Null when the page has none.
    ChatController *takeController(QObject *newParent);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void dropController();

    ChatContext m_chat;
    ChatViewContext m_view;
    std::optional<QString> m_id;
    std::optional<QString> m_projectId;
    std::optional<QString> m_initialText;
    ConversationOpener m_opener;
    QPointer<ChatController> m_controller;
    QPointer<ChatBody> m_body;
    QToolButton *m_back = nullptr;
    ProjectLabel *m_project;
    QVBoxLayout *m_column;
};

} // namespace lumaroq
