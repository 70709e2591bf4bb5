#include "vexarin_ai/features/chat/page/chat_page.h"

#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/projects/project_label.h"
#include "vexarin_ai/ui/back_button.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// The project of the shown conversation's row when the library lists it, else a new chat's own.
std::optional<QString> projectShown(const ConversationListController *library, const std::optional<QString> &id,
                                    const std::optional<QString> &newChatProject)
{
    if (!id)
        return newChatProject;
    if (library) {
        if (const auto row = library->rowOf(*id))
            return row->projectId;
    }
    return std::nullopt;
}

} // namespace

ChatPage::ChatPage(ChatContext chat, ChatViewContext view, std::optional<QString> conversationId,
                   std::optional<QString> projectId, std::optional<QString> initialText, QWidget *parent)
    : QWidget(parent), m_chat(std::move(chat)), m_view(std::move(view)), m_id(std::move(conversationId)),
      m_projectId(std::move(projectId)), m_initialText(std::move(initialText)),
      m_project(new ProjectLabel(m_view.projects, std::nullopt, this)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chat-page"));
    QPointer<ChatPage> self(this);
    m_opener.open = [self](const QString &id) {
        // Only while the page is still there; a late fork of a closed page opens nothing.
        if (!self)
            return;
        self->m_id = id;
        self->rebuild();
    };

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chat-app-bar"));
    bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    m_back = backButton(this, QStringLiteral("chat-back"), m_view.l10n.strings.back(), bar);
    m_back->hide();
    row->addWidget(m_back);
    row->addWidget(m_project, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_column->addWidget(bar);
    if (m_view.conversations) {
        QPointer<ConversationListController> library(m_view.conversations);
        connect(library, &ConversationListController::changed, this, [this, library] {
            m_project->setProjectId(projectShown(library, m_id, m_projectId));
        });
    }
    rebuild();
}

ChatPage::~ChatPage()
{
    // Now, not deferred: the body stops reading aloud while its controller still holds the messages.
    delete m_body;
    if (m_controller) {
        m_controller->dispose();
        delete m_controller;
    }
}

void ChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back only where there is a page to go back to.
    const VexarinNavigator *navigator = VexarinNavigator::of(this);
    m_back->setVisible(navigator && navigator->depth() > 1 && navigator->isCurrent(this));
}

void ChatPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_back->isVisible()) {
        if (!event->isAutoRepeat())
            m_back->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatPage::dropController()
{
    // The body stops reading aloud for its conversation now, while the controller still holds the
    // messages: a deferred delete runs only when an event loop gets to it, which may be much later.
    // Deferred, since the opener may be called from inside the body.
    if (m_body) {
        m_body->leave();
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    if (m_controller) {
        m_controller->dispose();
        m_controller->deleteLater();
    }
    m_controller = nullptr;
}

ChatController *ChatPage::takeController(QObject *newParent)
{
    ChatController *controller = m_controller;
    if (!controller)
        return nullptr;
    if (m_body) {
        m_body->leave();
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_controller = nullptr;
    controller->setParent(newParent);
    return controller;
}

void ChatPage::rebuild()
{
    dropController();
    const bool newChat = !m_id.has_value();
    m_project->setProjectId(projectShown(m_view.conversations, m_id, m_projectId));
    m_controller = newChatController(m_chat, m_id, m_projectId, this);
    m_body = new ChatBody(m_view, *m_controller, m_opener, true, this);
    m_column->addWidget(m_body, 1);
    m_body->show();
    if (newChat && m_initialText) {
        // Once, for the new chat only: a later conversation of this page never sends it again.
        const QString text = *std::exchange(m_initialText, std::nullopt);
        QPointer<ChatController> controller(m_controller);
        QTimer::singleShot(0, this, [controller, text] {
            if (controller && !controller->disposed())
                controller->send(text);
        });
    }
}

} // namespace lumaroq
