#pragma once

#include "vexarin_ai/features/home/scoped_routes.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace lumaroq {

class AccountSummarySlot;
class ConversationListView;
class ProjectsSection;
class SearchFocus;

// The actions the shell hands to its sidebar.
struct HomeSidebarActions {
    std::function<void(const QString &conversationId)> onOpen;
    std::function<void()> onNewChat;
    std::function<void(const QString &projectId)> onOpenProject;
    std::function<void()> onCollapse;
};

// The left column of the wide layout, 272 pixels wide: the title with the collapse button, the new
// conversation button, the projects section (when the account has a projects list), the library
// with its search, the balance line and the footer buttons to the connections, recipes and settings
// pages. It navigates only to those three pages; everything else goes through the shell's actions.
// The recipes button shows only once the account summary says recipes are on.
//
// Key texts: "home-sidebar", "sidebar-collapse", "sidebar-new", "sidebar-connections",
// "sidebar-recipes", "sidebar-settings", and those of the projects section, the library and the
// balance line.
class HomeSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 272;

    HomeSidebar(ScopedRoutes routes, HomeSidebarActions actions, SearchFocus &searchFocus, QWidget *parent = nullptr);
    ~HomeSidebar() override;

    ConversationListView *library() const { return m_library; }
    ProjectsSection *projectsSection() const { return m_projects; }
    AccountSummarySlot *summary() const { return m_summary; }
    QAbstractButton *recipesButton() const { return m_recipes; }

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    void updateFooter();
    void openRecipes();
    void openSettings();

    ScopedRoutes m_routes;
    HomeSidebarActions m_actions;
    SearchFocus &m_searchFocus;
    ProjectsSection *m_projects = nullptr;
    ConversationListView *m_library = nullptr;
    AccountSummarySlot *m_summary = nullptr;
    QAbstractButton *m_recipes = nullptr;
};

// "Toggle sidebar (Ctrl+B)": the tooltip of the buttons that collapse and expand the sidebar.
QString toggleSidebarTip();

} // namespace lumaroq
