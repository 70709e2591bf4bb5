// The home shell's answers to the keyboard and to the desktop integration's requests.

#include "vexarin_ai/features/home/home_shell.h"

#include "vexarin_ai/app/terms_renewal.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/message/copy_to_clipboard.h"
#include "vexarin_ai/features/chat/message/thinking_split.h"
#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/app/signed_in_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace lumaroq {

namespace {

// The frame the search field waits for after the sidebar was asked to expand.
constexpr int kFrameMs = 16;

// Closes every page and dialog over the first page, except a changed-terms page: closing that one
// signs the user out, so it stays open on top and the request acts beneath it.
void popForRequest(VexarinNavigator *navigator)
{
    if (!navigator)
        return;
    const QList<TermsRenewalPage *> terms = navigator->findChildren<TermsRenewalPage *>();
    if (terms.isEmpty())
        navigator->popToFirst();
    else
        navigator->popToFirstKeeping(terms.last());
}

} // namespace

bool HomeShell::onKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    if (m_ending || !m_decided || !isVisible() || !isCurrentRoute())
        return false;
    // A menu or a dialog of the toolkit's own over the window keeps its keys too.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    if (m_desktop && m_desktop->quickAskActive())
        return false;

    if (event.key() == Qt::Key_Escape) {
        if (VoiceInputController::active().value())
            return false; // voice input drops the take
        if (m_isWide && m_chat && m_chat->streaming()) {
            m_chat->stop();
            return true;
        }
        if (!m_isWide)
            return false;
        if (m_panel->content()) {
            m_panel->close();
            return true;
        }
        return false;
    }

    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier))
        return false;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // key() is the logical key, so letters follow the keyboard layout.
    switch (event.key()) {
    case Qt::Key_N:
        if (shift)
            return false;
        newChat();
        return true;
    case Qt::Key_K:
        if (shift)
            return false;
        if (m_isWide)
            m_sidebar->expand();
        focusSearch(focusRetries);
        return true;
    case Qt::Key_B:
        if (shift || !m_isWide)
            return false;
        m_sidebar->toggle();
        return true;
    case Qt::Key_C:
        if (!shift || !m_isWide || !m_chat)
            return false;
        copyLastAnswer();
        return true;
    default:
        return false;
    }
}

void HomeShell::focusSearch(int retries)
{
    if (m_ending)
        return;
    if (m_searchFocus.requestFocus())
        return;
    // A collapsed sidebar builds its search field only in the frames after it was expanded.
    if (retries <= 0)
        return;
    QTimer::singleShot(kFrameMs, this, [this, retries] { focusSearch(retries - 1); });
}

void HomeShell::copyLastAnswer()
{
    if (!m_chat)
        return;
    const QList<Message> &messages = m_chat->messages();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == MessageRole::user || it->status != MessageStatus::complete || it->content.trimmed().isEmpty())
            continue;
        copyToClipboard(this, AppStrings::forLocale(QLocale()), ThinkingSplit::of(it->content).content);
        return;
    }
}

void HomeShell::onDesktopRequest()
{
    if (m_ending || !m_decided || !m_desktop)
        return;
    const DesktopRequest request = m_desktop->requests();
    if (!request)
        return;
    m_desktop->consume(request);
    popForRequest(navigator());
    if (std::holds_alternative<NewChatRequest>(*request)) {
        newChat();
    } else if (const auto *open = std::get_if<OpenConversationRequest>(&*request)) {
        openConversation(open->conversationId);
    } else if (const auto *ask = std::get_if<QuickAskRequest>(&*request)) {
        if (m_isWide) {
            newChat();
            // Not waited for: the chat shows how the turn goes.
            if (m_chat)
                (void)m_chat->send(ask->text);
        } else {
            (void)pushNarrowChat(routes().chatPage(std::nullopt, std::nullopt, ask->text));
        }
    }
}

} // namespace lumaroq
