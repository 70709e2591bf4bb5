#pragma once

#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/features/home/scoped_routes.h"
#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/home/search_focus.h"

#include "vexarin_kit/ui/vexarin_key_router.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QKeyEvent;
class QStackedLayout;

namespace lumaroq {

class AnimatedSidebar;
class ChatDropTarget;
class ChatPage;
class ChatPane;
class NarrowHome;
class ProgressRing;
class SidePanelController;
class SidePanelSplit;
class SidebarController;
class SignedInScope;

// The signed-in main window and the host of every other page of the signed-in program. Its width
// decides the layout on every resize: 840 pixels or more is the wide layout (the sliding sidebar,
// the chat pane and the side panel side by side, all under one file drop target), less the narrow
// one (an app bar over the library; every chat is a page of its own, which moves into the wide
// pane when the window widens under it). It decides which chat the wide pane shows, opens the
// other pages through scopedRoutes, answers the application-wide shortcuts while nothing lies
// over it, and carries out the desktop integration's requests.
//
// Ownership: the shell owns its side panel, sidebar flag, the wide chat's controller and each
// controller it replaces (disposed and deleted after the frame in which it was replaced, so that
// no view of it is still on screen and none of its coroutines is resumed on a deleted object). The
// account's controllers belong to the scope and outlive the shell.
//
// Key texts: "home-shell", "home-wide", "signed-in-finishing" (shown while pending deletes are sent), "chat-drop-target", "pane-host", "sidebar-expand",
// "collapsed-new", and those of AnimatedSidebar, HomeSidebar, NarrowHome, ChatPane and the split.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 840;
    static constexpr int focusRetries = 30;

    explicit HomeShell(SignedInScope &scope, QWidget *parent = nullptr);
    ~HomeShell() override;

    // The last layout decision; false before the first.
    bool isWide() const { return m_isWide; }
    // The wide pane's chat; none before the first wide layout.
    ChatController *chat() const { return m_chat; }
    ChatPane *pane() const { return m_pane; }
    SidebarController &sidebar() const { return *m_sidebar; }
    SidePanelController &panel() const { return *m_panel; }
    SearchFocus &searchFocus() { return m_searchFocus; }
    bool panelPageOpen() const { return m_panelPageOpen; }
    AnimatedSidebar *animatedSidebar() const { return m_animatedSidebar; }
    SidePanelSplit *split() const { return m_split; }
    ChatDropTarget *dropTarget() const { return m_dropTarget; }
    NarrowHome *narrowHome() const { return m_narrow; }
    // The per-account objects as this shell hands them to its pages.
    ScopedRoutes routes() const;

    // The actions of the views below; each acts on the layout that is current when it runs.
    void openConversation(const QString &id);
    void newChat(std::optional<QString> projectId = std::nullopt);
    void openProject(const QString &id);
    void openProjects();
    void toggleSidebar();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void decideLayout();
    void applyLayout(bool wide, ChatPage *narrowChat);
    // The narrow layout's chat page, with the panel's page over it, when they are all that lies
    // over the shell and no dialog is open; else null.
    ChatPage *narrowChatOnTop() const;
    void takeOverNarrowChat(ChatPage *page);
    QCoro::Task<> pushNarrowChat(QWidget *page);
    void placeFinishing();
    void buildWide();
    NarrowHome *buildNarrow();
    // The wide pane's chat for the selection (see the header of _chatFor in home_shell.cpp).
    void chatFor(const std::optional<QString> &selectedId);
    void replaceChat(ChatController *next);
    void showPane();
    void updateCollapsedTools();
    bool isCurrentRoute() const;
    VexarinNavigator *navigator() const;

    QCoro::Task<> openOn(QString id, bool wide);
    QCoro::Task<> newOn(bool wide, std::optional<QString> projectId);
    QCoro::Task<> openProjectOn(QString id, bool wide);
    QCoro::Task<> openProjectsPage();
    QCoro::Task<> openFromArchive(QString id);

    void panelChanged();
    QCoro::Task<> pushPanelPage();

    bool onKey(const QKeyEvent &event);
    void focusSearch(int retries);
    void copyLastAnswer();
    void onDesktopRequest();

    SignedInScope &m_scope;
    SidePanelController *m_panel;
    SidebarController *m_sidebar;
    SearchFocus m_searchFocus;
    QPointer<DesktopController> m_desktop;
    QPointer<ChatController> m_chat;
    bool m_isWide = false;
    bool m_decided = false;
    bool m_panelPageOpen = false;
    // The panel's page closes because the wide layout shows the panel now: its content stays.
    bool m_panelToWide = false;
    bool m_ending = false;

    QStackedLayout *m_layouts;
    QWidget *m_wide = nullptr;
    ChatDropTarget *m_dropTarget = nullptr;
    AnimatedSidebar *m_animatedSidebar = nullptr;
    SidePanelSplit *m_split = nullptr;
    QWidget *m_paneHost = nullptr;
    QPointer<ChatPane> m_pane;
    QPointer<QWidget> m_collapsedTools;
    NarrowHome *m_narrow = nullptr;
    // The chat page the narrow layout pushed, while it is pushed; and the panel's page.
    QPointer<ChatPage> m_narrowChat;
    QPointer<QWidget> m_panelPage;
    QPointer<QWidget> m_watched; // the navigator; a widget, since it is asked while it is destroyed too
    ProgressRing *m_finishing;
    VexarinKeyHandlerToken m_keys;
};

} // namespace lumaroq
