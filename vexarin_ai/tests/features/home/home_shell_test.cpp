#include "vexarin_ai/app/terms_renewal.h"
#include "vexarin_ai/features/chat/message/message_bubble.h"
#include "vexarin_ai/features/chat/page/chat_body.h"
#include "vexarin_ai/features/chat/page/chat_column_insets.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/chat/composer/chat_drop_target.h"
#include "vexarin_ai/features/chat/page/chat_page.h"
#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/home/animated_sidebar.h"
#include "vexarin_ai/features/home/home_sidebar.h"
#include "vexarin_ai/features/home/narrow_home.h"
#include "vexarin_ai/features/home/sidebar_controller.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_page.h"
#include "vexarin_ai/features/side_panel/side_panel_split.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"
#include "vexarin_ai/tests/support/home_shell_fixture.h"

#include "vexarin_kit/ui/vexarin_dialog.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace lumaroq::test {
namespace {

TEST_F(HomeShellTest, From840PixelsTheLayoutIsWideAndAResizeSwitchesAtOnce)
{
    HomeShell &home = open(QSize(839, 700));
    EXPECT_FALSE(home.isWide());
    EXPECT_TRUE(find(QStringLiteral("narrow-home"))->isVisible());
    EXPECT_FALSE(home.chat()) << "no wide chat before the first wide layout";

    app->resize(840, 700);
    ASSERT_TRUE(spinUntil([&] { return home.isWide(); }));
    EXPECT_TRUE(find(QStringLiteral("home-wide"))->isVisible());
    ASSERT_TRUE(home.chat());
    EXPECT_TRUE(find(QStringLiteral("home-sidebar")));
    QPointer<ChatController> wideChat(home.chat());

    app->resize(839, 700);
    ASSERT_TRUE(spinUntil([&] { return !home.isWide(); }));
    app->resize(1000, 700);
    ASSERT_TRUE(spinUntil([&] { return home.isWide(); }));
    EXPECT_EQ(home.chat(), wideChat.data()) << "the wide chat survives a narrow phase";
}

TEST_F(HomeShellTest, TheWidePaneKeepsAndReplacesItsChatByTheSelection)
{
    const QString first = conversationOf(2, "First");
    const QString second = conversationOf(2, "Second");
    HomeShell &home = open();
    ASSERT_TRUE(spinUntil([&] { return library().rowOf(first).has_value(); }));

    // A new chat keeps its controller through its first send, while the library selects the new id
    // before the controller holds it.
    QPointer<ChatController> fresh(home.chat());
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->conversationId());
    const bool sent = await(fresh->send(QStringLiteral("Hello there")));
    EXPECT_TRUE(sent);
    ASSERT_TRUE(spinUntil([&] { return fresh && !fresh->streaming(); }));
    EXPECT_EQ(home.chat(), fresh.data());
    ASSERT_TRUE(fresh->conversationId());
    EXPECT_EQ(library().selectedId(), fresh->conversationId());

    // Opening another conversation replaces it; the old one goes after the frame.
    home.openConversation(first);
    QPointer<ChatController> shown(home.chat());
    EXPECT_NE(shown.data(), fresh.data());
    EXPECT_EQ(shown->conversationId(), first);
    EXPECT_TRUE(fresh) << "not disposed at once";
    settle();
    EXPECT_FALSE(fresh) << "disposed after the frame";

    // The old pane's deletion, asked for outside the event loop here, comes later than the frame:
    // its controller stays until the pane is gone, even when the catalogue answers meanwhile.
    QPointer<ChatController> replaced(home.chat());
    QPointer<QWidget> replacedPane(home.pane());
    home.openConversation(second);
    EXPECT_TRUE(spinUntil([&] { return replaced && replaced->disposed(); }));
    spin(std::chrono::milliseconds(50));
    ASSERT_TRUE(replacedPane) << "the pane waits for the deferred deletions";
    EXPECT_TRUE(replaced) << "so does its controller";
    const VexarinSharedFuture<void> loaded = home.routes().models.refresh();
    EXPECT_TRUE(spinUntil([&] { return loaded.isDone(); }));
    settle();
    EXPECT_FALSE(replacedPane);
    EXPECT_FALSE(replaced);
    home.openConversation(first);
    shown = home.chat();

    // The shown conversation opened again keeps its controller.
    home.openConversation(first);
    EXPECT_EQ(home.chat(), shown.data());
    home.openConversation(second);
    EXPECT_EQ(home.chat()->conversationId(), second);

    // Deleting the shown conversation clears the selection: a new, empty chat takes the pane.
    QPointer<ChatController> deleted(home.chat());
    library().softDelete(second);
    ASSERT_TRUE(home.chat());
    EXPECT_NE(home.chat(), deleted.data());
    EXPECT_FALSE(home.chat()->conversationId());

    // A new chat is always a fresh controller, also over an empty new chat.
    QPointer<ChatController> empty(home.chat());
    home.newChat();
    EXPECT_NE(home.chat(), empty.data());
    EXPECT_FALSE(library().selectedId());
}

TEST_F(HomeShellTest, ShortcutsActOnTheLayoutAndPassOnWhatTheyDoNotTake)
{
    struct Case {
        const char *why;
        bool wide;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
    };
    const Case cases[] = {
        {"Ctrl+N, wide", true, Qt::Key_N, Qt::ControlModifier, true},
        {"Ctrl+N, narrow", false, Qt::Key_N, Qt::ControlModifier, true},
        {"Ctrl+Shift+N is not Ctrl+N", true, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Alt spoils every shortcut", true, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, false},
        {"the meta key is not looked at", true, Qt::Key_N, Qt::ControlModifier | Qt::MetaModifier, true},
        {"a letter without Control", true, Qt::Key_N, Qt::NoModifier, false},
        {"Ctrl+K, wide", true, Qt::Key_K, Qt::ControlModifier, true},
        {"Ctrl+K, narrow", false, Qt::Key_K, Qt::ControlModifier, true},
        {"Ctrl+B, wide", true, Qt::Key_B, Qt::ControlModifier, true},
        {"Ctrl+B, narrow", false, Qt::Key_B, Qt::ControlModifier, false},
        {"Ctrl+Shift+C, wide", true, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Ctrl+Shift+C, narrow", false, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+C is the field's", true, Qt::Key_C, Qt::ControlModifier, false},
        {"anything else", true, Qt::Key_X, Qt::ControlModifier, false},
        {"Escape with nothing to stop or close", true, Qt::Key_Escape, Qt::NoModifier, false},
        {"Escape, narrow", false, Qt::Key_Escape, Qt::NoModifier, false},
    };
    HomeShell &home = open(QSize(1100, 700));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        app->resize(c.wide ? 1100 : 700, 700);
        ASSERT_TRUE(spinUntil([&] { return home.isWide() == c.wide; }));
        auto *target = c.wide ? static_cast<QWidget *>(home.pane()->body()->field())
                              : static_cast<QWidget *>(home.narrowHome()->library()->searchField());
        const bool collapsed = home.sidebar().collapsed();
        const int depth = navigator().depth();
        EXPECT_EQ(consumed(target, c.key, c.modifiers), c.handled);
        if (c.key == Qt::Key_B && c.handled) {
            EXPECT_NE(home.sidebar().collapsed(), collapsed);
        }
        if (c.key == Qt::Key_N && c.handled && !c.wide) {
            EXPECT_EQ(navigator().depth(), depth + 1) << "a new chat page";
        }
        navigator().popToFirst();
        home.sidebar().expand();
        settle();
    }
}

TEST_F(HomeShellTest, NoShortcutWorksUnderAPageADialogOrQuickAskOrForRepeatsAndReleases)
{
    HomeShell &home = open();
    QWidget *field = home.pane()->body()->field();
    EXPECT_FALSE(consumed(field, Qt::Key_B, Qt::ControlModifier, true)) << "a repeat";
    EXPECT_FALSE(consumed(field, Qt::Key_B, Qt::ControlModifier, false, QEvent::KeyRelease)) << "a release";
    EXPECT_FALSE(home.sidebar().collapsed());

    auto *page = new QLineEdit;
    (void)navigator().push(page);
    settle();
    EXPECT_FALSE(consumed(page, Qt::Key_B, Qt::ControlModifier)) << "a page on top keeps its keys";
    EXPECT_FALSE(consumed(page, Qt::Key_N, Qt::ControlModifier));
    navigator().popToFirst();
    settle();

    auto *dialog = new VexarinDialog(home.pane());
    auto *inside = new QLineEdit(dialog);
    dialog->open();
    settle();
    EXPECT_FALSE(consumed(inside, Qt::Key_N, Qt::ControlModifier)) << "a dialog over the shell";
    dialog->close();
    dialog->deleteLater();
    settle();
    field = home.pane()->body()->field();

    await(desktop->start(TrayLabels {}, NoticeLabels {}));
    desktop->openQuickAsk();
    ASSERT_TRUE(desktop->quickAskActive());
    EXPECT_FALSE(consumed(field, Qt::Key_B, Qt::ControlModifier)) << "quick ask is active";
    desktop->cancelQuickAsk();
    EXPECT_TRUE(consumed(field, Qt::Key_B, Qt::ControlModifier));
    EXPECT_TRUE(home.sidebar().collapsed());
}

TEST_F(HomeShellTest, EscapeLeavesDictationAloneStopsATurnBeforeItClosesThePanel)
{
    HomeShell &home = open();
    home.panel().open(QStringLiteral("print(1)"), QStringLiteral("python"), false, QStringLiteral("Code"));
    QWidget *field = home.pane()->body()->field();

    VoiceInputController::active().set(true);
    EXPECT_FALSE(consumed(field, Qt::Key_Escape)) << "voice input takes it";
    VoiceInputController::active().set(false);
    EXPECT_TRUE(home.panel().content());

    (void)home.chat()->send(QStringLiteral("/slow A long story"));
    ASSERT_TRUE(spinUntil([&] { return home.chat()->streaming(); }));
    EXPECT_TRUE(consumed(field, Qt::Key_Escape));
    EXPECT_FALSE(home.chat()->streaming()) << "the turn is stopped first";
    EXPECT_TRUE(home.panel().content()) << "the panel stays";

    EXPECT_TRUE(consumed(field, Qt::Key_Escape));
    EXPECT_FALSE(home.panel().content());
    EXPECT_FALSE(consumed(field, Qt::Key_Escape)) << "nothing left to do";
}

TEST_F(HomeShellTest, CtrlKOnACollapsedSidebarExpandsItAndFocusesTheSearchOnceBuilt)
{
    HomeShell &home = open();
    home.toggleSidebar();
    ASSERT_TRUE(spinUntil([&] { return home.animatedSidebar()->value() == 0.0; }));
    settle();
    EXPECT_FALSE(find(QStringLiteral("home-sidebar"))) << "not built at all when collapsed";
    EXPECT_TRUE(find(QStringLiteral("sidebar-expand"))->isVisible()) << "the collapsed tools";

    EXPECT_TRUE(consumed(home.pane()->body()->field(), Qt::Key_K, Qt::ControlModifier));
    EXPECT_FALSE(home.sidebar().collapsed());
    ASSERT_TRUE(spinUntil([&] {
        auto *search = find<QLineEdit>(QStringLiteral("conversation-search"));
        return search && search->hasFocus();
    }));
    EXPECT_FALSE(find(QStringLiteral("sidebar-expand"))->isVisible());

    // A sidebar still sliding in after a switch to the narrow layout leaves the search to the
    // narrow list.
    home.toggleSidebar();
    ASSERT_TRUE(spinUntil([&] { return home.animatedSidebar()->value() == 0.0; }));
    settle();
    app->resize(700, 700);
    ASSERT_TRUE(spinUntil([&] { return !home.isWide(); }));
    home.toggleSidebar();
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("home-sidebar")) != nullptr; }));
    QLineEdit *narrowSearch = home.narrowHome()->library()->searchField();
    EXPECT_TRUE(consumed(narrowSearch, Qt::Key_K, Qt::ControlModifier));
    EXPECT_TRUE(spinUntil([&] { return narrowSearch->hasFocus(); }));
}

TEST_F(HomeShellTest, CtrlKBringsTheSearchFieldIntoSightInAScrolledLibrary)
{
    for (int i = 0; i < 20; ++i)
        conversationOf(2, "Kept " + std::to_string(i));
    HomeShell &home = open(QSize(1100, 500));
    ASSERT_TRUE(spinUntil([&] { return library().items().size() >= 20; }));
    settle();
    auto *search = find<QLineEdit>(QStringLiteral("conversation-search"));
    ASSERT_TRUE(search);
    auto *area = qobject_cast<QScrollArea *>(search->parentWidget()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(area) << "the search row scrolls with the library";
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    ASSERT_TRUE(search->visibleRegion().isEmpty()) << "scrolled out of sight";

    EXPECT_TRUE(consumed(home.pane()->body()->field(), Qt::Key_K, Qt::ControlModifier));
    ASSERT_TRUE(spinUntil([&] { return search->hasFocus(); }));
    settle();
    EXPECT_EQ(search->visibleRegion().boundingRect(), search->rect()) << "the whole field in sight";
}

TEST_F(HomeShellTest, CopyTheLastAnswerTakesTheLastCompleteOneAndAlwaysConsumesTheKeys)
{
    const QString id = conversationOf(2, "Copy", "<think>Hmm.</think>The earlier answer.");
    HomeShell &home = open();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QWidget *field = home.pane()->body()->field();
    EXPECT_TRUE(consumed(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before")) << "a new chat holds no answer";

    home.openConversation(id);
    ASSERT_TRUE(spinUntil([&] { return home.chat()->messages().size() == 2; }));
    (void)home.chat()->send(QStringLiteral("/slow Another"));
    ASSERT_TRUE(spinUntil([&] { return home.chat()->streaming() && !home.chat()->messages().last().content.isEmpty(); }));
    field = home.pane()->body()->field();
    EXPECT_TRUE(consumed(field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("The earlier answer.")) << "without the thinking";
    home.chat()->stop();
}

TEST_F(HomeShellTest, DesktopRequestsCloseThePagesAndActOnEitherLayout)
{
    const QString id = conversationOf(2, "Asked for");
    await(desktop->start(TrayLabels {}, NoticeLabels {}));
    HomeShell &home = open();
    ASSERT_TRUE(spinUntil([&] { return library().rowOf(id).has_value(); }));

    // Wide.
    home.openConversation(id);
    QPointer<ChatController> before(home.chat());
    desktop->newChat();
    EXPECT_FALSE(desktop->requests()) << "consumed";
    EXPECT_NE(home.chat(), before.data());
    EXPECT_FALSE(home.chat()->conversationId());

    host.visible = false;
    desktop->notice(TurnNotice {.kind = TurnNoticeKind::taskSucceeded, .conversationId = id});
    ASSERT_EQ(host.notifications.size(), 1);
    host.notifications[0].onClick();
    EXPECT_EQ(home.chat()->conversationId(), id);

    // A question asked while a page lies on top: the page closes, a new chat sends it.
    (void)home.routes().push(home.routes().connectionsPage());
    settle();
    ASSERT_EQ(navigator().depth(), 2);
    desktop->openQuickAsk();
    desktop->submitQuickAsk(QStringLiteral("  What is new?  "));
    EXPECT_EQ(navigator().depth(), 1);
    ASSERT_TRUE(spinUntil([&] { return home.chat()->messages().size() >= 1; }));
    EXPECT_EQ(home.chat()->messages().first().content, QStringLiteral("What is new?"));
    ASSERT_TRUE(spinUntil([&] { return !home.chat()->busy(); }));

    // Narrow: each request pushes a chat page.
    app->resize(700, 700);
    ASSERT_TRUE(spinUntil([&] { return !home.isWide(); }));
    desktop->newChat();
    ASSERT_EQ(navigator().depth(), 2);
    auto *page = qobject_cast<ChatPage *>(navigator().current());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->id());

    host.notifications.clear();
    host.visible = false;
    desktop->notice(TurnNotice {.kind = TurnNoticeKind::taskSucceeded, .conversationId = id});
    ASSERT_EQ(host.notifications.size(), 1);
    host.notifications[0].onClick();
    ASSERT_EQ(navigator().depth(), 2) << "the earlier page closed";
    page = qobject_cast<ChatPage *>(navigator().current());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id(), id);

    desktop->openQuickAsk();
    desktop->submitQuickAsk(QStringLiteral("Narrow question"));
    ASSERT_EQ(navigator().depth(), 2);
    page = qobject_cast<ChatPage *>(navigator().current());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->controller() && !page->controller()->messages().isEmpty(); }));
    EXPECT_EQ(page->controller()->messages().first().content, QStringLiteral("Narrow question"));
    ASSERT_TRUE(spinUntil([&] { return !page->controller()->busy(); }));
}

TEST_F(HomeShellTest, ARequestUnderAChangedTermsPageClosesTheOtherPagesAndActsBeneathIt)
{
    await(desktop->start(TrayLabels {}, NoticeLabels {}));
    HomeShell &home = open();
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        app->resize(wide ? 1100 : 700, 700);
        ASSERT_TRUE(spinUntil([&] { return home.isWide() == wide; }));
        QPointer<QWidget> under(home.routes().connectionsPage());
        (void)home.routes().push(under);
        auto *terms = new TermsRenewalPage(
            services->auth(), services->authConfig(),
            AssistantTermsRequired {QStringLiteral("ct-1"), std::nullopt, std::nullopt},
            [](TermsScreenArgs, QWidget *parent) { return new QLabel(QStringLiteral("terms"), parent); });
        (void)navigator().push(terms);
        QPointer<QWidget> over(home.routes().connectionsPage());
        (void)home.routes().push(over);
        settle();
        ASSERT_EQ(navigator().depth(), 4);
        QPointer<ChatController> before(home.chat());

        desktop->newChat();
        settle();
        EXPECT_FALSE(under);
        EXPECT_FALSE(over);
        EXPECT_EQ(navigator().current(), terms) << "the terms page stays on top";
        ASSERT_EQ(navigator().depth(), wide ? 2 : 3);
        if (wide) {
            EXPECT_NE(home.chat(), before.data()) << "a new chat in the pane beneath";
        }
        navigator().pop();
        if (!wide) {
            auto *page = qobject_cast<ChatPage *>(navigator().current());
            ASSERT_TRUE(page) << "a new chat page beneath";
            EXPECT_FALSE(page->id());
        }
        navigator().popToFirst();
        settle();
    }
}

TEST_F(HomeShellTest, ARequestPendingAtStartIsHandledAfterTheFirstFrame)
{
    const QString id = conversationOf(2, "From a notification");
    await(desktop->start(TrayLabels {}, NoticeLabels {}));
    host.visible = false;
    desktop->notice(TurnNotice {.kind = TurnNoticeKind::taskSucceeded, .conversationId = id});
    ASSERT_EQ(host.notifications.size(), 1);
    host.notifications[0].onClick();
    ASSERT_TRUE(desktop->requests());

    HomeShell &home = open();
    ASSERT_TRUE(spinUntil([&] { return !desktop->requests(); }));
    ASSERT_TRUE(home.chat());
    EXPECT_EQ(home.chat()->conversationId(), id);
    EXPECT_EQ(library().selectedId(), id);
}

TEST_F(HomeShellTest, TheNarrowPanelPageIsPushedOncePerOpeningAndClosingItEmptiesThePanel)
{
    HomeShell &home = open(QSize(700, 700));
    home.panel().open(QStringLiteral("a = 1"), QStringLiteral("python"), false, QStringLiteral("One"));
    home.panel().open(QStringLiteral("b = 2"), QStringLiteral("python"), false, QStringLiteral("Two"));
    settle();
    EXPECT_EQ(navigator().depth(), 2) << "pushed once";
    EXPECT_TRUE(qobject_cast<SidePanelPage *>(navigator().current()));
    EXPECT_TRUE(home.panelPageOpen());

    navigator().pop();
    ASSERT_TRUE(spinUntil([&] { return !home.panelPageOpen(); }));
    EXPECT_FALSE(home.panel().content()) << "the panel is closed with its page";

    home.panel().open(QStringLiteral("c = 3"), QStringLiteral("python"), false, QStringLiteral("Three"));
    settle();
    EXPECT_EQ(navigator().depth(), 2) << "pushed again";
}

TEST_F(HomeShellTest, WideningUnderANarrowChatPageMovesItsChatAndPanelIntoTheWideLayout)
{
    const QString id = conversationOf(2, "Kept");
    HomeShell &home = open(QSize(700, 700));
    ASSERT_TRUE(spinUntil([&] { return library().rowOf(id).has_value(); }));
    home.openConversation(id);
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<ChatPage *>(navigator().current()) != nullptr; }));
    auto *page = qobject_cast<ChatPage *>(navigator().current());
    QPointer<ChatController> chat(page->controller());
    ASSERT_TRUE(spinUntil([&] { return chat && chat->messages().size() == 2; }));
    // A turn still running, and the panel's page over the chat.
    pace(40);
    (void)chat->send(QStringLiteral("Go on"));
    ASSERT_TRUE(spinUntil([&] { return chat->streaming(); }));
    home.panel().open(QStringLiteral("a = 1"), QStringLiteral("python"), false, QStringLiteral("One"));
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<SidePanelPage *>(navigator().current()) != nullptr; }));
    EXPECT_EQ(navigator().depth(), 3);

    app->resize(1100, 700);
    ASSERT_TRUE(spinUntil([&] { return navigator().depth() == 1; })) << "the pages close";
    EXPECT_TRUE(home.isWide());
    EXPECT_EQ(home.chat(), chat.data()) << "the same chat, its turn and all";
    EXPECT_TRUE(chat->streaming());
    EXPECT_EQ(library().selectedId(), id);
    EXPECT_FALSE(home.panelPageOpen());
    EXPECT_TRUE(home.panel().content()) << "the panel stays open, now beside the chat";
    ASSERT_TRUE(spinUntil([&] { return home.split()->panelView() && home.split()->panelView()->isVisible(); }));
    ASSERT_TRUE(spinUntil([&] { return chat && !chat->streaming(); }, std::chrono::seconds(20)));
    EXPECT_EQ(chat->messages().size(), 4);
    settle();
    EXPECT_TRUE(chat) << "not disposed with its page";
}

TEST_F(HomeShellTest, FilesDroppedUnderAPageAreIgnored)
{
    HomeShell &home = open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    QImage(4, 4, QImage::Format_RGB32).save(path);
    auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the widget: the application passes a drop on only within a drag the window
        // system started.
        static_cast<QObject *>(home.dropTarget())->event(&event);
    };

    (void)navigator().push(new QWidget);
    settle();
    drop();
    spin(std::chrono::milliseconds(100));
    EXPECT_TRUE(home.chat()->attachments().isEmpty());

    navigator().popToFirst();
    settle();
    drop();
    ASSERT_TRUE(spinUntil([&] { return !home.chat()->attachments().isEmpty(); }));
}

TEST_F(HomeShellTest, EscapeOnAPushedChatPageGoesBackAsItsArrowDoes)
{
    HomeShell &home = open(QSize(700, 700));
    ASSERT_TRUE(spinUntil([&] { return !home.isWide(); }));
    ASSERT_TRUE(consumed(home.narrowHome()->library()->searchField(), Qt::Key_N, Qt::ControlModifier));
    ASSERT_EQ(navigator().depth(), 2);
    auto *page = qobject_cast<ChatPage *>(navigator().current());
    ASSERT_TRUE(page);
    settle();
    auto *field = page->findChild<QPlainTextEdit *>(QStringLiteral("composer-input"));
    ASSERT_TRUE(field);
    // No turn runs, so the chat leaves Escape to the page.
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(navigator().depth(), 1);
}

TEST_F(HomeShellTest, OpeningTheSidePanelLaysTheAnswersActionRowOutInTheNarrowerColumn)
{
    // Long enough to wrap to more lines in the narrower column, so that the row has to move down too.
    const std::string answer = "An answer that runs over several lines once the column narrows. It keeps going "
                               "for a while, so that its height follows the width it is given, and the action "
                               "row under it has to move down and to the column's new start when it wraps again.";
    const QString id = conversationOf(2, "Long", answer);
    HomeShell &home = open(QSize(1400, 760));
    ASSERT_TRUE(spinUntil([&] { return library().rowOf(id).has_value(); }));
    home.openConversation(id);
    ChatMessageList *list = nullptr;
    MessageBubble *bubble = nullptr;
    QToolButton *copy = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        list = home.pane() ? home.pane()->body()->list() : nullptr;
        bubble = list ? list->bubble(QStringLiteral("m-2")) : nullptr;
        copy = bubble ? bubble->findChild<QToolButton *>(QStringLiteral("copy-reply-m-2")) : nullptr;
        return copy != nullptr;
    }));
    settle();
    // Shown, as under the pointer.
    QWidget *hover = copy->parentWidget()->parentWidget();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), hover->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(hover, &enter);
    ASSERT_TRUE(spinUntil([&] { return bubble->actionsShown(); }));

    // The row stands at the column's start, under the answer, inside the bubble that fills the column.
    const auto placed = [&](const char *when) {
        SCOPED_TRACE(when);
        const QMargins insets = chatColumnInsets(list->viewport()->width());
        EXPECT_EQ(bubble->x(), insets.left());
        EXPECT_EQ(bubble->width(), list->viewport()->width() - insets.left() - insets.right());
        QWidget *column = bubble->answerColumn();
        const QRect text(column->mapTo(bubble, QPoint(0, 0)), column->size());
        const QRect row(copy->parentWidget()->mapTo(bubble, QPoint(0, 0)), copy->parentWidget()->size());
        EXPECT_EQ(text.width(), bubble->width()) << "the answer takes the column";
        EXPECT_EQ(text.height(), column->heightForWidth(bubble->width())) << "wrapped at the column's width";
        EXPECT_EQ(row.left(), 0);
        EXPECT_GE(row.top(), text.bottom() + 1) << "under the answer";
        EXPECT_LE(row.bottom(), bubble->height() - 1) << "inside its bubble";
        EXPECT_EQ(copy->mapTo(bubble, QPoint(0, 0)).x(), 0);
        return text.height();
    };
    const int wideHeight = placed("before the panel");
    const int wideColumn = bubble->width();

    home.panel().open(QStringLiteral("print(1)"), QStringLiteral("python"), false, QStringLiteral("Code"));
    ASSERT_TRUE(home.split()->panelView());
    QCoreApplication::processEvents();
    EXPECT_LT(bubble->width(), wideColumn) << "the column narrowed";
    EXPECT_GT(placed("with the panel, without a resize of the window"), wideHeight) << "the answer wrapped again";
}

} // namespace
} // namespace lumaroq::test
