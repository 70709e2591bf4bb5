#pragma once

#include "vexarin_ai/features/home/scoped_routes.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace lumaroq {

class AccountSummarySlot;
class ConversationListView;
class SearchFocus;

// The actions the shell hands to its narrow layout.
struct NarrowHomeActions {
    std::function<void(const QString &conversationId)> onOpen;
    std::function<void(QWidget *archivedPage, const QString &conversationId)> onOpenArchived;
    std::function<void()> onNewChat;
    std::function<void()> onOpenProjects;
};

// The narrow layout's page: an app bar with the product's mark and title and the buttons to the
// connections, recipes (once the account summary says they are on) and settings pages, over the
// conversation library, whose header holds the entry to the projects (when the account has a
// projects list), the balance card (or the summary's failure with a retry) and the new conversation
// button. Takes the keyboard focus when shown.
//
// Key texts: "narrow-home", "home-app-bar", "home-title", "home-connections", "home-recipes",
// "home-settings", "projects-entry", "list-new", and the library's.
class NarrowHome : public QWidget {
    Q_OBJECT
public:
    NarrowHome(ScopedRoutes routes, NarrowHomeActions actions, SearchFocus &searchFocus, QWidget *parent = nullptr);
    ~NarrowHome() override;

    ConversationListView *library() const { return m_library; }
    AccountSummarySlot *summary() const { return m_summary; }
    QAbstractButton *recipesButton() const { return m_recipes; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildAppBar();
    QWidget *buildHeader();
    void updateActions();
    void openRecipes();
    void openSettings();

    ScopedRoutes m_routes;
    NarrowHomeActions m_actions;
    SearchFocus &m_searchFocus;
    ConversationListView *m_library = nullptr;
    AccountSummarySlot *m_summary = nullptr;
    QAbstractButton *m_recipes = nullptr;
};

} // namespace lumaroq
