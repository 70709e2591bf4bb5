#include "vexarin_ai/features/home/home_shell.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/chat/composer/attach_from_disk.h"
#include "vexarin_ai/features/chat/composer/chat_drop_target.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/home/animated_sidebar.h"
#include "vexarin_ai/features/home/home_sidebar.h"
#include "vexarin_ai/features/home/narrow_home.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/features/projects/project_screen.h"
#include "vexarin_ai/features/projects/projects_screen.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_page.h"
#include "vexarin_ai/features/side_panel/side_panel_split.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace lumaroq {

namespace {

// A project page's actions; the routes are the ones captured when the page was opened.
QCoro::Task<> openFromProject(QPointer<HomeShell> shell, ScopedRoutes routes, bool wide, QString conversationId)
{
    if (wide) {
        if (routes.navigator)
            routes.navigator->pop();
        if (shell)
            shell->openConversation(conversationId);
        co_return;
    }
    routes.conversations.select(conversationId);
    QWidget *page = routes.chatPage(conversationId);
    co_await pushThenRefresh(routes.navigator, page, &routes.conversations);
}

QCoro::Task<> newFromProject(QPointer<HomeShell> shell, ScopedRoutes routes, bool wide, QString projectId)
{
    if (wide) {
        if (routes.navigator)
            routes.navigator->pop();
        if (shell)
            shell->newChat(projectId);
        co_return;
    }
    QWidget *page = routes.chatPage(std::nullopt, projectId);
    co_await pushThenRefresh(routes.navigator, page, &routes.conversations);
}

} // namespace

HomeShell::HomeShell(SignedInScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_panel(new SidePanelController(this)), m_sidebar(new SidebarController(this)),
      m_desktop(scope.services().desktop()), m_layouts(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("home-shell"));
    // The account summary starts loading as soon as the home is there.
    (void)m_scope.me();
    m_keys = VexarinKeyRouter::instance().add([this](const QKeyEvent &event) { return onKey(event); });
    connect(m_panel, &SidePanelController::changed, this, &HomeShell::panelChanged);
    connect(m_sidebar, &SidebarController::changed, this, &HomeShell::updateCollapsedTools);
    connect(&m_scope.conversations(), &ConversationListController::changed, this, [this] {
        if (m_isWide)
            chatFor(m_scope.conversations().selectedId());
    });
    if (m_desktop)
        connect(m_desktop, &DesktopController::requestsChanged, this, &HomeShell::onDesktopRequest);

    // A sign-out or the program's end waits a moment for the deletes still pending: the ring in the
    // corner says the window is finishing.
    m_finishing = new ProgressRing(20, this);
    m_finishing->setObjectName(QStringLiteral("signed-in-finishing"));
    m_finishing->setStrokeWidth(2);
    m_finishing->setVisible(m_scope.finishing());
    connect(&m_scope, &SignedInScope::finishingChanged, this, [this](bool busy) {
        placeFinishing();
        m_finishing->setVisible(busy);
        m_finishing->raise();
    });
}

HomeShell::~HomeShell()
{
    m_ending = true;
    m_keys.reset();
    if (m_desktop)
        m_desktop->disconnect(this);
    m_panel->disconnect(this);
    // The layouts first: their views hold the search focus and the controllers below.
    if (m_pane)
        m_pane->body()->leave();
    delete m_wide;
    delete m_narrow;
    if (m_chat) {
        m_chat->dispose();
        delete m_chat;
    }
    m_sidebar->dispose();
    m_panel->dispose();
}

ScopedRoutes HomeShell::routes() const
{
    return scopedRoutes(m_scope, m_panel);
}

VexarinNavigator *HomeShell::navigator() const
{
    if (auto *own = VexarinNavigator::of(this))
        return own;
    return m_scope.services().navigator();
}

bool HomeShell::isCurrentRoute() const
{
    const VexarinNavigator *navigator = VexarinNavigator::of(this);
    return !navigator || navigator->isCurrent(this);
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    decideLayout();
    placeFinishing();
}

void HomeShell::placeFinishing()
{
    const int margin = 12;
    m_finishing->move(width() - m_finishing->width() - margin, margin);
}

void HomeShell::decideLayout()
{
    const bool wide = width() >= wideFrom;
    if (m_decided && wide == m_isWide)
        return;
    if (!m_decided && m_desktop && m_desktop->requests()) {
        // A request that was pending at start (or came before the first layout) waits for the
        // first frame.
        QTimer::singleShot(0, this, &HomeShell::onDesktopRequest);
    }
    if (!m_decided) {
        // A text the service's end of the last session took from a conversation goes back there.
        const auto draft = m_scope.services().drafts().pending();
        if (draft && draft->conversationId) {
            QPointer<HomeShell> self(this);
            QTimer::singleShot(0, this, [self, id = *draft->conversationId] {
                if (self)
                    self->openConversation(id);
            });
        }
        // Under a page the shell is hidden and hears of no resize: the navigator's own tell it.
        if (VexarinNavigator *root = navigator()) {
            m_watched = root;
            root->installEventFilter(this);
        }
    }
    applyLayout(wide, nullptr);
}

bool HomeShell::eventFilter(QObject *watched, QEvent *event)
{
    // A widened window under the narrow layout's chat page: the wide layout takes the chat over now,
    // not when Back shows the shell again.
    if (watched == m_watched && event->type() == QEvent::Resize && !isVisible() && m_decided && !m_isWide
        && m_watched->width() >= wideFrom) {
        if (ChatPage *page = narrowChatOnTop())
            applyLayout(true, page);
    }
    return QWidget::eventFilter(watched, event);
}

void HomeShell::applyLayout(bool wide, ChatPage *narrowChat)
{
    m_decided = true;
    m_isWide = wide;
    if (wide) {
        if (!m_wide)
            buildWide();
        if (narrowChat)
            takeOverNarrowChat(narrowChat);
        else
            chatFor(m_scope.conversations().selectedId());
        m_layouts->setCurrentWidget(m_wide);
        auto *sidebar = qobject_cast<HomeSidebar *>(m_animatedSidebar->sidebar());
        m_searchFocus.attach(sidebar ? sidebar->library()->searchField() : nullptr);
    } else {
        if (!m_narrow) {
            m_narrow = buildNarrow();
            m_layouts->addWidget(m_narrow);
        }
        m_layouts->setCurrentWidget(m_narrow);
        m_searchFocus.attach(m_narrow->library()->searchField());
    }
}

ChatPage *HomeShell::narrowChatOnTop() const
{
    VexarinNavigator *root = navigator();
    if (!root || !m_narrowChat)
        return nullptr;
    QWidget *top = root->current();
    if (!root->isCurrent(top))
        return nullptr; // a dialog is open over it
    const bool chatOnTop = root->depth() == 2 && top == m_narrowChat;
    const bool panelOverChat = root->depth() == 3 && m_panelPage && top == m_panelPage;
    return chatOnTop || panelOverChat ? m_narrowChat.data() : nullptr;
}

// A chat that the narrow layout opened as a page of its own moves into the wide pane when the
// window widens, with its controller (a running turn goes on), and its page closes; the panel's
// page over it closes too, its content now beside the chat.
void HomeShell::takeOverNarrowChat(ChatPage *page)
{
    ChatController *chat = page->takeController(this);
    if (chat) {
        // Replaced before the selection moves to it, so that the selection finds it and keeps it.
        replaceChat(chat);
        m_scope.conversations().select(chat->conversationId());
    } else {
        chatFor(m_scope.conversations().selectedId());
    }
    if (m_panelPage)
        m_panelToWide = true;
    if (VexarinNavigator *root = navigator())
        root->popToFirst();
}

QCoro::Task<> HomeShell::pushNarrowChat(QWidget *page)
{
    QPointer<HomeShell> self(this);
    QPointer<ConversationListController> library(&m_scope.conversations());
    m_narrowChat = qobject_cast<ChatPage *>(page);
    co_await pushThenRefresh(routes().navigator, page, library);
    if (self && self->m_narrowChat == page)
        self->m_narrowChat = nullptr;
}

void HomeShell::buildWide()
{
    m_wide = new QWidget(this);
    m_wide->setObjectName(QStringLiteral("home-wide"));
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    QPointer<HomeShell> self(this);
    m_animatedSidebar = new AnimatedSidebar(*m_sidebar, [self](QWidget *parent) -> QWidget * {
        HomeSidebarActions actions;
        actions.onOpen = [self](const QString &id) {
            if (self)
                (void)self->openOn(id, true);
        };
        actions.onNewChat = [self] {
            if (self)
                self->newChat();
        };
        actions.onOpenProject = [self](const QString &id) {
            if (self)
                self->openProject(id);
        };
        actions.onCollapse = [self] {
            if (self)
                self->toggleSidebar();
        };
        auto *sidebar = new HomeSidebar(self->routes(), std::move(actions), self->m_searchFocus, parent);
        // One still sliding in after a switch to the narrow layout leaves the search focus there.
        if (!self->m_isWide && self->m_narrow)
            self->m_searchFocus.attach(self->m_narrow->library()->searchField());
        return sidebar;
    }, row);
    line->addWidget(m_animatedSidebar);

    m_paneHost = new QWidget;
    m_paneHost->setObjectName(QStringLiteral("pane-host"));
    auto *paneColumn = new QVBoxLayout(m_paneHost);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    m_split = new SidePanelSplit(*m_panel, m_paneHost, routes().chatViewContext().answers, row);
    line->addWidget(m_split, 1);

    m_dropTarget = new ChatDropTarget(
        AppLocalizations::forLocale(QLocale()), row,
        [self](const QStringList &paths) {
            if (self && self->m_chat)
                (void)attachDrop(self->m_chat, paths);
        },
        [self] { return self && self->isCurrentRoute(); }, m_wide);
    m_dropTarget->setObjectName(QStringLiteral("chat-drop-target"));
    auto *column = new QVBoxLayout(m_wide);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_dropTarget);
    m_layouts->addWidget(m_wide);
}

NarrowHome *HomeShell::buildNarrow()
{
    QPointer<HomeShell> self(this);
    NarrowHomeActions actions;
    actions.onOpen = [self](const QString &id) {
        if (self)
            (void)self->openOn(id, false);
    };
    actions.onOpenArchived = [self](QWidget *, const QString &id) {
        if (self)
            (void)self->openFromArchive(id);
    };
    actions.onNewChat = [self] {
        if (self)
            self->newChat();
    };
    actions.onOpenProjects = [self] {
        if (self)
            self->openProjects();
    };
    return new NarrowHome(routes(), std::move(actions), m_searchFocus, this);
}

// The wide pane's chat for the selected conversation, run whenever the wide layout is laid out
// again: the shown controller stays while it shows the selection (none equals none), and also
// while it is a new chat creating its conversation, since the library selects the new id before
// the controller has it. Otherwise a controller for the selection takes its place.
void HomeShell::chatFor(const std::optional<QString> &selectedId)
{
    if (m_chat && m_chat->conversationId() == selectedId) {
        if (!m_pane)
            showPane();
        return;
    }
    if (m_chat && !m_chat->conversationId() && m_chat->materialising())
        return;
    replaceChat(newChatController(routes().chatContext(), selectedId, std::nullopt, this));
}

void HomeShell::replaceChat(ChatController *next)
{
    QPointer<ChatController> old = m_chat;
    QPointer<ChatPane> oldPane = m_pane;
    m_chat = next;
    showPane();
    if (!old)
        return;
    // After the frame, since a view or a handler of the old controller may still be running now;
    // and not before the old pane is gone, whose views read the controller to their end (a late
    // catalogue answer refreshes its composer). The pane's deferred deletion can come later than
    // this timer when it was asked for outside the event loop or within a deeper one.
    QTimer::singleShot(0, old.data(), [old, oldPane] {
        old->dispose();
        if (oldPane)
            connect(oldPane, &QObject::destroyed, old, &QObject::deleteLater);
        else
            old->deleteLater();
    });
}

void HomeShell::showPane()
{
    if (!m_paneHost || !m_chat)
        return;
    if (m_pane) {
        m_pane->body()->leave();
        m_pane->hide();
        m_pane->deleteLater();
    }
    const AppStrings strings = AppStrings::forLocale(QLocale());
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("collapsed-tools"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    auto *expand = mutedIconButton(LineIcon::Sidebar, toggleSidebarTip(), QStringLiteral("sidebar-expand"), tools);
    connect(expand, &QToolButton::clicked, this, &HomeShell::toggleSidebar);
    row->addWidget(expand);
    auto *fresh = mutedIconButton(LineIcon::NewChat, strings.newConversation(), QStringLiteral("collapsed-new"), tools);
    connect(fresh, &QToolButton::clicked, this, [this] { newChat(); });
    row->addWidget(fresh);
    m_collapsedTools = tools;

    QPointer<HomeShell> self(this);
    ConversationOpener opener {[self](const QString &id) {
        if (self)
            self->openConversation(id);
    }};
    m_pane = new ChatPane(*m_chat, std::move(opener), routes().chatViewContext(), tools, m_paneHost);
    m_paneHost->layout()->addWidget(m_pane);
    updateCollapsedTools();
    m_pane->show();
}

void HomeShell::updateCollapsedTools()
{
    if (m_collapsedTools)
        m_collapsedTools->setVisible(m_sidebar->collapsed());
}

void HomeShell::toggleSidebar()
{
    m_sidebar->toggle();
}

void HomeShell::openConversation(const QString &id)
{
    (void)openOn(id, m_isWide);
}

void HomeShell::newChat(std::optional<QString> projectId)
{
    (void)newOn(m_isWide, std::move(projectId));
}

void HomeShell::openProject(const QString &id)
{
    (void)openProjectOn(id, m_isWide);
}

void HomeShell::openProjects()
{
    (void)openProjectsPage();
}

QCoro::Task<> HomeShell::openOn(QString id, bool wide)
{
    ConversationListController &library = m_scope.conversations();
    library.select(id);
    if (wide)
        co_return; // the library's notification brings the conversation into the pane
    co_await pushNarrowChat(routes().chatPage(id));
}

QCoro::Task<> HomeShell::newOn(bool wide, std::optional<QString> projectId)
{
    const ScopedRoutes scoped = routes();
    if (wide) {
        // Always a fresh controller, also over a new chat that is still empty. Replaced before the
        // selection is cleared, so that the cleared selection finds the new chat and keeps it.
        replaceChat(newChatController(scoped.chatContext(), std::nullopt, std::move(projectId), this));
        scoped.conversations.select(std::nullopt);
        co_return;
    }
    co_await pushNarrowChat(scoped.chatPage(std::nullopt, std::move(projectId)));
}

QCoro::Task<> HomeShell::openProjectOn(QString id, bool wide)
{
    const ScopedRoutes scoped = routes();
    if (!scoped.navigator)
        co_return;
    QPointer<HomeShell> self(this);
    QPointer<ConversationListController> library(&scoped.conversations);
    ProjectScreenContext context {scoped.services};
    context.projects = scoped.projects;
    context.refreshConversations = [library] {
        if (library)
            (void)library->refresh();
    };
    auto *page = new ProjectScreen(
        context, id,
        [self, scoped, wide](QWidget *, QString conversationId) {
            return openFromProject(self, scoped, wide, std::move(conversationId));
        },
        [self, scoped, wide](QWidget *, QString projectId) {
            return newFromProject(self, scoped, wide, std::move(projectId));
        });
    co_await scoped.push(page);
}

QCoro::Task<> HomeShell::openProjectsPage()
{
    const ScopedRoutes scoped = routes();
    if (!scoped.projects)
        co_return;
    QPointer<HomeShell> self(this);
    auto *page = new ProjectsScreen(*scoped.projects, [self](QWidget *, const QString &id) {
        if (self)
            (void)self->openProjectOn(id, false);
    });
    co_await scoped.push(page);
}

QCoro::Task<> HomeShell::openFromArchive(QString id)
{
    // On top of the archived page; the library's selection and list stay as they are.
    const ScopedRoutes scoped = routes();
    co_await scoped.push(scoped.chatPage(id));
}

void HomeShell::panelChanged()
{
    if (m_ending || !m_decided || m_isWide || m_panelPageOpen || !m_panel->content())
        return;
    m_panelPageOpen = true;
    (void)pushPanelPage();
}

QCoro::Task<> HomeShell::pushPanelPage()
{
    QPointer<HomeShell> self(this);
    QPointer<VexarinNavigator> root(navigator());
    auto *page = new SidePanelPage(*m_panel, routes().chatViewContext().answers);
    m_panelPage = page;
    if (root)
        co_await root->push(page);
    else
        delete page;
    // However the page went: its close button, Escape, the back action or a desktop request; only
    // a widened window keeps what it showed, which the wide layout's panel shows now.
    if (!self || self->m_ending)
        co_return;
    self->m_panelPageOpen = false;
    if (!std::exchange(self->m_panelToWide, false))
        self->m_panel->close();
}

} // namespace lumaroq
