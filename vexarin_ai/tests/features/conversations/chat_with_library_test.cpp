#include "vexarin_ai/app/signed_in_scope.h"
#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/home/home_shell.h"
#include "vexarin_ai/features/projects/projects_controller.h"
#include "vexarin_ai/tests/features/conversations/conversations_fixture.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq::test {

namespace {

// The chat and the library together: the chat creates its conversation through the list, adopts
// the list's renames, and its pane shows the list row's title and project.
struct NewChatControllerTest : ConversationsFixture {
    std::unique_ptr<ConversationListController> list;
    std::vector<ChatController *> chats;

    void SetUp() override
    {
        ConversationsFixture::SetUp();
        list = std::make_unique<ConversationListController>(services->api(), store);
    }

    void TearDown() override
    {
        for (ChatController *chat : chats) {
            chat->dispose();
            delete chat;
        }
        list->dispose();
        list.reset();
        ConversationsFixture::TearDown();
    }

    ChatController &chatOf(std::optional<QString> id)
    {
        ChatContext context {services->api()};
        context.conversations = list.get();
        chats.push_back(newChatController(context, std::move(id)));
        return *chats.back();
    }
};

} // namespace

TEST_F(NewChatControllerTest, ANewChatIsCreatedThroughTheLibraryFollowsItsRenamesAndReloadsItAfterATurn)
{
    const QString older = seed("Older", "2026-06-01T09:00:00.000Z");
    await(list->refresh());
    ChatController &chat = chatOf(std::nullopt);
    const size_t loads = requestsTo("GET", listPath).size();
    ASSERT_TRUE(await(chat.send(QStringLiteral("Hello"))));
    ASSERT_TRUE(chat.conversationId());
    const QString id = *chat.conversationId();
    EXPECT_EQ(list->selectedId(), id) << "created through the library, which selects it";
    EXPECT_TRUE(list->rowOf(id));
    EXPECT_TRUE(spinUntil([&] { return !chat.busy(); }));
    EXPECT_TRUE(spinUntil([&] { return requestsTo("GET", listPath).size() > loads && !list->loading(); }))
        << "a finished turn reloads the library";

    await(list->rename(id, QStringLiteral("Renamed in the library")));
    EXPECT_EQ(chat.title(), "Renamed in the library");
    await(list->rename(older, QStringLiteral("Another")));
    EXPECT_EQ(chat.title(), "Renamed in the library") << "another conversation's rename is not this chat's";
}

TEST_F(NewChatControllerTest, ThePaneTakesTitleAndProjectFromTheLibrarysRow)
{
    const QString project = seedProject("Garden");
    const QString id = seed("From the service");
    await(list->refresh());
    ProjectsController projects(services->api());
    await(projects.refresh());
    ChatController &chat = chatOf(id);
    ASSERT_TRUE(spinUntil([&] { return !chat.loading(); }));

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    ChatViewContext view;
    view.projects = &projects;
    view.conversations = list.get();
    auto *pane = new ChatPane(chat, {}, view, nullptr, &window);
    column->addWidget(pane);
    window.resize(800, 600);
    window.show();
    EXPECT_EQ(pane->titleBar()->title(), "From the service");

    await(list->rename(id, QStringLiteral("Renamed")));
    EXPECT_EQ(pane->titleBar()->title(), "Renamed");
    await(list->moveToProject(id, project));
    EXPECT_EQ(pane->titleBar()->projectId(), project) << "a move in the library shows at once";
    await(list->moveToProject(id, std::nullopt));
    EXPECT_EQ(pane->titleBar()->projectId(), std::nullopt);
}

using SignedInScopeLibraryTest = ConversationsFixture;

TEST_F(SignedInScopeLibraryTest, PendingDeletesAreSentBeforeTheUserSignsOutAndBeforeTheProgramEnds)
{
    const QString first = seed("First");
    const QString second = seed("Second");
    const int handlers = services->lifecycle().handlerCount();
    auto scope = std::make_unique<SignedInScope>(*services);
    ConversationListController &list = scope->conversations();
    ASSERT_TRUE(spinUntil([&] { return list.items().size() == 2; })) << "refreshed when made";

    (void)list.softDelete(first);
    EXPECT_TRUE(await(services->lifecycle().requestExit()));
    EXPECT_TRUE(stored(first).is_null()) << "sent before the program ends";

    (void)list.softDelete(second);
    await(scope->signOut());
    EXPECT_FALSE(services->session().credential());
    const auto deletes = requestsTo("DELETE", conversationPath(second));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].header("Authorization"), "Bearer tok") << "with the credential still held";
    EXPECT_TRUE(stored(second).is_null());
    scope.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(services->lifecycle().handlerCount(), handlers) << "the scope's exit handler goes with it";
}

TEST_F(SignedInScopeLibraryTest, TheWindowSaysItIsFinishingWhileTheWaitForPendingDeletesRuns)
{
    const QString first = seed("First");
    const QString second = seed("Second");
    auto scope = std::make_unique<SignedInScope>(*services);
    ConversationListController &list = scope->conversations();
    ASSERT_TRUE(spinUntil([&] { return list.items().size() == 2; }));
    auto page = std::make_unique<HomeShell>(*scope);
    page->resize(800, 600);
    page->show();
    auto *ring = page->findChild<QWidget *>("signed-in-finishing");
    ASSERT_TRUE(ring);
    QSignalSpy finishing(scope.get(), &SignedInScope::finishingChanged);

    // With nothing pending there is nothing to wait for, and nothing to show.
    EXPECT_TRUE(await(services->lifecycle().requestExit()));
    EXPECT_TRUE(finishing.isEmpty());
    EXPECT_FALSE(ring->isVisible());

    struct Case {
        const char *why;
        QString id;
        std::function<QCoro::Task<>(SignedInScope &)> wait;
    };
    const Case cases[] = {
        {"the program's end", first,
         [this](SignedInScope &) -> QCoro::Task<> { co_await services->lifecycle().requestExit(); }},
        {"a sign-out", second, [](SignedInScope &s) { return s.signOut(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        finishing.clear();
        (void)list.softDelete(c.id);
        script("DELETE", conversationPath(c.id), 204, "", 400ms);
        auto waiting = c.wait(*scope);
        ASSERT_TRUE(spinUntil([&] { return !finishing.isEmpty(); }));
        EXPECT_TRUE(scope->finishing());
        EXPECT_TRUE(ring->isVisible());
        await(std::move(waiting));
        ASSERT_EQ(finishing.size(), 2);
        EXPECT_EQ(finishing[1][0].toBool(), false);
        EXPECT_FALSE(ring->isVisible());
        EXPECT_EQ(requestsTo("DELETE", conversationPath(c.id)).size(), 1u);
    }
    page.reset();
    scope.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace lumaroq::test
