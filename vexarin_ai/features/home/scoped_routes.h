#pragma once

#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumaroq {

class AppServices;
class ChatPage;
class ConnectionDirectory;
class ConversationListController;
class DeviceService;
class MeController;
class ModelsController;
class ProjectsController;
class SidePanelController;
class SignedInScope;

// The per-account objects that every page pushed from the signed-in area works with, captured once
// when scopedRoutes() is called: a page built from a copy later still sees these very objects, not
// whatever the account's scope holds by then. Pages go onto the application's root navigator, which
// lies outside the signed-in area, so they take what they need from here.
//
// The four controllers are required; the device service, the projects list and the side panel may
// be absent. The copy holds no object of its own: the scope and the shell outlive the pages they
// pushed (the gates close every page before a sign-out ends them).
struct ScopedRoutes {
    AppServices &services;
    ConversationListController &conversations;
    MeController &me;
    ConnectionDirectory &directory;
    ModelsController &models;
    DeviceService *device = nullptr;
    ProjectsController *projects = nullptr;
    SidePanelController *panel = nullptr;
    // The root navigator at the time of capture; null when none was made yet.
    QPointer<VexarinNavigator> navigator;
    // The account's scope, for what the settings page asks of it (the sign-out that sends the
    // pending deletes first, the saved notes' controllers); null outside a signed-in scope.
    QPointer<SignedInScope> scope;

    // What a chat of this account finds above it: the service, the desktop notices, the account
    // summary's refresh, the projects and the library.
    ChatContext chatContext() const;
    // What a chat's views find above them: the UI's texts, the catalogue, the bridge, the
    // connection names, the projects, the library and the side panel.
    ChatViewContext chatViewContext() const;
    // A chat page of a conversation, or of a new chat (in a project, sending a first text).
    ChatPage *chatPage(std::optional<QString> conversationId, std::optional<QString> projectId = std::nullopt,
                       std::optional<QString> initialText = std::nullopt) const;
    // The account's connections, recipes and settings pages.
    QWidget *connectionsPage() const;
    QWidget *recipesPage() const;
    QWidget *settingsPage() const;

    // Pushes the page onto the root navigator and completes when it has left (see
    // VexarinNavigator::push). Without a navigator the page is deleted and the task completes with
    // none at once.
    QCoro::Task<QVariant> push(QWidget *page) const;
};

// The account's objects as the scope holds them now, with the shell's side panel when one is given.
ScopedRoutes scopedRoutes(SignedInScope &scope, SidePanelController *panel = nullptr);
// scopedRoutes of the scope, applied to one page.
QCoro::Task<QVariant> scopedRoute(SignedInScope &scope, QWidget *page, SidePanelController *panel = nullptr);

// Pushes the page and reloads the library once the page has left, which brings in what the page
// changed (a new conversation, a new title). Under a changed-terms page on top, the page goes
// beneath it. Without a navigator the page is deleted.
QCoro::Task<> pushThenRefresh(QPointer<VexarinNavigator> navigator, QWidget *page,
                              QPointer<ConversationListController> library);

// What a chat of the signed-in account finds above it without a shell: scopedRoutes(scope) without
// a side panel.
ChatViewContext chatViewContextOf(SignedInScope &scope);

} // namespace lumaroq
