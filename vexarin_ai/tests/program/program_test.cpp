#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QClipboard>

namespace lumaroq::test {
namespace {

const QString password = QStringLiteral("correct horse 1952");

struct ProgramTest : ProgramFixture {
    ConversationRowsView *rows() const { return find<ConversationRowsView>(QStringLiteral("conversation-rows")); }

    // Chooses an entry of a library row's menu, as the pointer does: over the row, then its menu button.
    void chooseInRowMenu(const QString &id, const QString &entry)
    {
        ConversationRowsView *view = rows();
        ASSERT_TRUE(view);
        const QRect button = view->menuButtonRect(id);
        QMouseEvent move(QEvent::MouseMove, QPointF(button.center()), view->mapToGlobal(QPointF(button.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseClick(view, Qt::LeftButton, {}, button.center());
        QMenu *menu = view->menu();
        ASSERT_TRUE(menu);
        QAction *action = menu->findChild<QAction *>(entry);
        ASSERT_TRUE(action) << entry.toStdString();
        QPointer<QMenu> closing(menu);
        action->trigger();
        ASSERT_TRUE(spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return closing.isNull() || !closing->isVisible();
        }));
        QApplication::setActiveWindow(window);
    }

    VexarinSnackBarHost *snacks() const { return VexarinSnackBarHost::of(window); }

    bool snackBarSays(const QString &text)
    {
        return spinUntil([&] { return snacks() && snacks()->isShowing() && snacks()->text() == text; });
    }

    void signUpAda()
    {
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));
    }

    // Signing out first sends every delete still pending, as quitting does: once the sign-in page shows, a
    // delete that was left pending has reached the service.
    void signOut()
    {
        if (!find(QStringLiteral("settings-nav-account"))) {
            ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
        }
        ASSERT_TRUE(click(QStringLiteral("settings-nav-account")));
        ASSERT_TRUE(click(QStringLiteral("settings-sign-out")));
        ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    }

    void signInAda()
    {
        ASSERT_TRUE(type(QStringLiteral("vexarin-auth-email"), QStringLiteral("ada@example.org")));
        ASSERT_TRUE(type(QStringLiteral("vexarin-auth-password"), password));
        ASSERT_TRUE(click(QStringLiteral("vexarin-auth-submit")));
        ASSERT_TRUE(waitFor(QStringLiteral("composer-input")));
    }

    // A conversation with one exchange in the stand-in's store; its id.
    QString seedConversation(const std::string &title)
    {
        std::lock_guard guard(service.stateMutex());
        auto &store = *routes.assistant;
        const long long id = store.nextId++;
        store.conversations.push_back({{"id", id}, {"title", title}, {"project_id", nullptr}, {"model", "auto"},
                                       {"pinned", false}, {"archived", false},
                                       {"last_message_at", "2026-12-01T10:00:00.000Z"},
                                       {"messages", devservice::AssistantStore::Json::array()}});
        return QString::number(id);
    }
};

} // namespace

TEST(ProgramVersionTest, RunsAsItsReleasesVersionAndBuild)
{
    // What the updater compares and shows: the runner's version with the build's number.
    const UpdaterSettings settings = programUpdaterSettings();
    EXPECT_EQ(settings.versionLabel, QStringLiteral("0.1.4+7"));
    EXPECT_EQ(settings.currentBuild, 7);
}

TEST_F(ProgramTest, ANewUserRegistersSignsOutAndSignsInAgain)
{
    signUpAda();
    EXPECT_TRUE(routes.accounts->hasAccount("ada@example.org"));

    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-sign-out")));
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in"))) << "signed out, the sign-in page shows";
    EXPECT_FALSE(find(QStringLiteral("composer-input")));

    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-email"), QStringLiteral("ada@example.org")));
    ASSERT_TRUE(type(QStringLiteral("vexarin-auth-password"), password));
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-submit")));
    EXPECT_TRUE(waitFor(QStringLiteral("composer-input"))) << "the welcome page is seen once; home follows at once";
    EXPECT_FALSE(find(QStringLiteral("welcome-start")));
}

TEST_F(ProgramTest, AQuestionStreamsItsAnswerAndCopyConfirmsIt)
{
    signUpAda();
    ask(QStringLiteral("Tell me about the stand-in"));
    QLabel *receipt = waitForReceipt();
    ASSERT_TRUE(receipt) << "the answer streamed in and its receipt shows";

    const QString id = receipt->objectName().mid(QStringLiteral("receipt-").size());
    QWidget *answer = find(QStringLiteral("answer-") + id);
    ASSERT_TRUE(answer);
    // The answer's actions show while the pointer is over it.
    QTest::mouseMove(answer, answer->rect().center());
    QEnterEvent enter(QPointF(answer->rect().center()), QPointF(answer->rect().center()),
                      answer->mapToGlobal(QPointF(answer->rect().center())));
    QCoreApplication::sendEvent(answer->parentWidget(), &enter);
    ASSERT_TRUE(click(QStringLiteral("copy-reply-") + id));
    EXPECT_TRUE(snackBarSays(QStringLiteral("Copied")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(ProgramTest, DeletingAConversationOffersUndoAndCommitsOnlyWhenTheOfferCloses)
{
    const QString trip = seedConversation("Trip plans");
    signUpAda();
    ASSERT_TRUE(spinUntil([&] { return rows() && rows()->isShown(trip); }));
    const auto deletes = [&] { return requestsTo("DELETE", "/api/assistant/conversations/" + trip.toStdString()).size(); };

    chooseInRowMenu(trip, QStringLiteral("conversation-action-delete"));
    ASSERT_TRUE(snackBarSays(QStringLiteral("Conversation deleted")));
    EXPECT_FALSE(rows()->isShown(trip));
    ASSERT_TRUE(click(QStringLiteral("snack-bar-action"))) << "Undo";
    EXPECT_TRUE(spinUntil([&] { return rows()->isShown(trip); })) << "Undo brings the row back";
    ASSERT_NO_FATAL_FAILURE(signOut());
    EXPECT_EQ(deletes(), 0u) << "nothing reached the service, not even when signing out sent what was pending";
    ASSERT_NO_FATAL_FAILURE(signInAda());
    ASSERT_TRUE(spinUntil([&] { return rows() && rows()->isShown(trip); })) << "the service still lists it";

    chooseInRowMenu(trip, QStringLiteral("conversation-action-delete"));
    ASSERT_TRUE(snackBarSays(QStringLiteral("Conversation deleted")));
    EXPECT_EQ(deletes(), 0u) << "not while Undo is offered";
    EXPECT_TRUE(spinUntil([&] { return deletes() == 1; }, 15s)) << "the offer closed by itself, and the delete went";
    EXPECT_FALSE(snacks()->isShowing());
    EXPECT_FALSE(rows()->isShown(trip));
}

TEST_F(ProgramTest, ArchivingAConversationOffersUndo)
{
    const QString notes = seedConversation("Old notes");
    signUpAda();
    ASSERT_TRUE(spinUntil([&] { return rows() && rows()->isShown(notes); }));
    const auto archiving = [&](bool archived) {
        size_t n = 0;
        const std::string flag = archived ? "\"archived\":true" : "\"archived\":false";
        for (const auto &r : requestsTo("PATCH", "/api/assistant/conversations/" + notes.toStdString()))
            n += r.body.find(flag) != std::string::npos ? 1 : 0;
        return n;
    };

    // An archive goes at once; Undo takes it back from the archive.
    chooseInRowMenu(notes, QStringLiteral("conversation-action-archive"));
    ASSERT_TRUE(snackBarSays(QStringLiteral("Conversation archived")));
    EXPECT_FALSE(rows()->isShown(notes));
    EXPECT_TRUE(spinUntil([&] { return archiving(true) == 1; }));
    ASSERT_TRUE(click(QStringLiteral("snack-bar-action"))) << "Undo";
    EXPECT_TRUE(spinUntil([&] { return rows()->isShown(notes) && archiving(false) == 1; })) << "Undo brings the row back";

    chooseInRowMenu(notes, QStringLiteral("conversation-action-archive"));
    ASSERT_TRUE(snackBarSays(QStringLiteral("Conversation archived")));
    EXPECT_TRUE(spinUntil([&] { return !snacks()->isShowing(); }, 15s));
    EXPECT_EQ(archiving(true), 2u);
    EXPECT_EQ(archiving(false), 1u);
    EXPECT_FALSE(rows()->isShown(notes));
}

TEST_F(ProgramTest, DeletingAMemoryOffersUndo)
{
    signUpAda();
    {
        std::lock_guard guard(service.stateMutex());
        routes.assistant->memories.push_back({{"id", "mem-kept"}, {"text", "Prefers short answers"}});
    }
    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-assistant")));
    ASSERT_TRUE(click(QStringLiteral("memory-delete-mem-kept")));
    ASSERT_TRUE(waitFor(QStringLiteral("snack-bar")));
    ASSERT_TRUE(click(QStringLiteral("snack-bar-action")));
    EXPECT_TRUE(waitFor(QStringLiteral("memory-delete-mem-kept"))) << "Undo brings the note back";
    ASSERT_NO_FATAL_FAILURE(signOut());
    EXPECT_TRUE(requestsTo("DELETE", "/api/assistant/memories").empty())
        << "nothing reached the service, not even when signing out sent what was pending";
    ASSERT_NO_FATAL_FAILURE(signInAda());
    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-assistant")));

    ASSERT_TRUE(click(QStringLiteral("memory-delete-mem-kept")));
    ASSERT_TRUE(waitFor(QStringLiteral("snack-bar")));
    EXPECT_TRUE(requestsTo("DELETE", "/api/assistant/memories").empty());
    EXPECT_TRUE(spinUntil([&] { return requestsTo("DELETE", "/api/assistant/memories").size() == 1; }, 15s));
}

TEST_F(ProgramTest, ClosingTheWindowWithoutATrayEndsTheProgram)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "this desktop has no tray";
    ASSERT_TRUE(startedProgram()->desktop) << "the desktop integration stands";
    ASSERT_TRUE(startedProgram()->desktop->closeToTray()) << "the setting is on, as by default";
    ASSERT_TRUE(spinUntil([&] { return window->interceptClose(); })) << "the program takes the close";

    QTimer::singleShot(0, window, [this] { window->close(); });
    bool gaveUp = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        gaveUp = true;
        QCoreApplication::exit(3);
    });
    guard.start(15s);
    const int code = QCoreApplication::exec();
    EXPECT_FALSE(gaveUp) << "the program went on running with its window hidden";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(startedProgram()) << "its objects were torn down on the way out";
}

} // namespace lumaroq::test
