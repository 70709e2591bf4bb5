// What a new user's walk through the program meets, each through the program's own start-up: the end of the program
// when its window closes after a long session, the addresses no application could open, the Undo offers and the
// sign-in page in a window of a desktop's size.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <mutex>

namespace lumaroq::test {
namespace {

const QString password = QStringLiteral("correct horse 1952");

struct ProgramWalkTest : ProgramFixture {
    // Waits for the chat to be idle again: Send offered in place of Stop, and no approval waiting.
    bool idle()
    {
        return spinUntil([&] {
            return find(QStringLiteral("send")) && !find(QStringLiteral("stop"))
                   && !find(QStringLiteral("approval-card"));
        }, 30s);
    }

    // A question typed and sent once the chat takes one.
    void askWhenReady(const QString &question)
    {
        auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
        ASSERT_TRUE(input);
        input->setFocus();
        QTest::keyClicks(input, question);
        QAbstractButton *send = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            send = find<QAbstractButton>(QStringLiteral("send"));
            return send && send->isEnabled();
        }, 30s));
        QTest::mouseClick(send, Qt::LeftButton, {}, send->rect().center());
    }

    // Every visible button of that key, in the order of the window's tree.
    QList<QAbstractButton *> buttons(const QString &key) const
    {
        QList<QAbstractButton *> found;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>(key))
            if (b->isVisible())
                found.append(b);
        return found;
    }

    // How long the Undo offer that act brings stands on the screen: from the first paint of the snack bar with that
    // text to its going, which must be by itself (a snack bar of another text in its place fails the test).
    std::chrono::milliseconds offeredFor(const QString &text, const std::function<void()> &act)
    {
        QWidget *host = window->findChild<QWidget *>(QStringLiteral("snack-bar"));
        EXPECT_TRUE(host);
        if (!host)
            return {};
        struct Watch : QObject {
            QString text;
            QWidget *host = nullptr;
            QElapsedTimer clock;
            qint64 painted = -1, hidden = -1;
            QStringList others;
            bool eventFilter(QObject *, QEvent *e) override
            {
                const auto *label = host->findChild<QLabel *>(QStringLiteral("snack-bar-text"));
                const QString shown = label ? label->text() : QString();
                if (e->type() == QEvent::Paint && painted < 0 && shown == text)
                    painted = clock.elapsed();
                else if (e->type() == QEvent::Paint && painted >= 0 && shown != text && !others.contains(shown))
                    others.append(shown);
                else if (e->type() == QEvent::Hide && painted >= 0 && hidden < 0)
                    hidden = clock.elapsed();
                return false;
            }
        } watch;
        watch.text = text;
        watch.host = host;
        watch.clock.start();
        host->installEventFilter(&watch);
        act();
        const bool ended = spinUntil([&] { return watch.hidden >= 0 || !watch.others.isEmpty(); }, 30s);
        host->removeEventFilter(&watch);
        EXPECT_TRUE(ended) << "the offer \"" << text.toStdString() << "\" went";
        EXPECT_TRUE(watch.others.isEmpty()) << "\"" << watch.others.value(0).toStdString() << "\" took its place";
        return std::chrono::milliseconds(watch.hidden - watch.painted);
    }

    // Chooses an entry of a library row's menu, as the pointer does: over the row, then its menu button.
    void chooseInRowMenu(const QString &id, const QString &entry)
    {
        auto *view = find<ConversationRowsView>(QStringLiteral("conversation-rows"));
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
        action->trigger();
    }

    // The id of the stand-in's conversation of that title, or of its newest one.
    QString conversationId(const std::string &title = {})
    {
        std::lock_guard guard(service.stateMutex());
        const auto &all = routes.assistant->conversations;
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (title.empty() || (*it)["title"] == title)
                return QString::number((*it)["id"].get<long long>());
        return {};
    }

    // A conversation with one exchange in the stand-in's store.
    void seedConversation(const std::string &title)
    {
        std::lock_guard guard(service.stateMutex());
        auto &store = *routes.assistant;
        const long long id = store.nextId++;
        store.conversations.push_back({{"id", id}, {"title", title}, {"project_id", nullptr}, {"model", "auto"},
                                       {"pinned", false}, {"archived", false},
                                       {"last_message_at", "2026-12-01T10:00:00.000Z"},
                                       {"messages", devservice::AssistantStore::Json::array()}});
    }

    // Closes the window as its close button does and runs the application's event loop as the program does; true
    // when the loop ended by itself within the limit.
    bool closeEndsTheProgram(std::chrono::milliseconds limit = 20s)
    {
        QTimer::singleShot(0, window, [this] { window->close(); });
        bool gaveUp = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            gaveUp = true;
            QCoreApplication::exit(3);
        });
        guard.start(limit);
        const int code = QCoreApplication::exec();
        return !gaveUp && code == 0;
    }
};

// The program started in the session's language given, read at its start as a user of that language starts it.
struct ProgramInLanguageTest : ProgramWalkTest, ::testing::WithParamInterface<const char *> {
    QByteArray language;

    void SetUp() override
    {
        language = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", GetParam());
        ProgramWalkTest::SetUp();
    }

    void TearDown() override
    {
        ProgramWalkTest::TearDown();
        qputenv("LANGUAGE", language);
    }
};

struct ProgramClosingTest : ProgramInLanguageTest {};
struct ProgramSignInTest : ProgramInLanguageTest {};

} // namespace

TEST_P(ProgramClosingTest, ClosingTheWindowAfterALongWalkEndsTheProgram)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));

    // A tool call denied.
    ask(QStringLiteral("/approval"));
    ASSERT_TRUE(waitFor(QStringLiteral("approval-card"), 30s));
    QAbstractButton *reject = nullptr;
    // Once the card is laid out: a press meets the button only where it stands.
    ASSERT_TRUE(spinUntil([&] {
        reject = find<QAbstractButton>(QStringLiteral("approval-reject"));
        return reject && reject->isEnabled() && reject->width() > 20 && reject->height() > 20;
    }));
    QTest::mouseClick(reject, Qt::LeftButton, {}, reject->rect().center());
    ASSERT_TRUE(idle());

    // The page, the picture and the diagram, each in the side panel's preview.
    askWhenReady(QStringLiteral("/preview"));
    ASSERT_TRUE(idle());
    QList<QAbstractButton *> previews;
    ASSERT_TRUE(spinUntil([&] { return (previews = buttons(QStringLiteral("preview-code"))).size() == 3; }, 20s));
    for (int i = 0; i < 3; ++i) {
        previews = buttons(QStringLiteral("preview-code"));
        ASSERT_EQ(previews.size(), 3);
        QTest::mouseClick(previews[i], Qt::LeftButton, {}, previews[i]->rect().center());
        ASSERT_TRUE(waitFor(QStringLiteral("panel-preview"), 20s)) << "preview " << i;
        spin(300ms);
    }

    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-desktopBridge")));
    spin(500ms);

    EXPECT_TRUE(closeEndsTheProgram()) << "the program went on running with its window gone";
    EXPECT_FALSE(startedProgram());
}

INSTANTIATE_TEST_SUITE_P(German, ProgramClosingTest, ::testing::Values("de"),
                         [](const auto &info) { return std::string(info.param); });

// A close with no tray ends the program whatever waits for its end: here a part that never answers the exit request,
// and a second close while the first one waits, which takes the window away.
TEST_F(ProgramWalkTest, AClosingThatAPartNeverAnswersStillEndsTheProgram)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));
    bool asked = false;
    startedProgram()->services->lifecycle().addExitRequestHandler([&asked]() -> QCoro::Task<bool> {
        asked = true;
        const auto never = VexarinSharedFuture<void>::pending();
        co_await never;
        co_return true;
    });
    QTimer::singleShot(1s, window, [this] { window->close(); });

    EXPECT_TRUE(closeEndsTheProgram(90s)) << "the program went on running";
    EXPECT_TRUE(asked) << "the part was asked";
    EXPECT_FALSE(startedProgram());
}

// Archive, delete and a note's delete offer Undo for 5 seconds: the offer stands that long on the screen, whatever the
// window does as the row goes (here the open conversation is archived, and the chat behind the offer is rebuilt).
TEST_F(ProgramWalkTest, EveryUndoOfferStandsOnTheScreenForItsFiveSeconds)
{
    constexpr auto promised = std::chrono::milliseconds(5000);
    seedConversation("Trip plans");
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));
    ask(QStringLiteral("Tell me about compound interest"));
    ASSERT_TRUE(waitForReceipt());
    ASSERT_TRUE(idle());
    const QString open = conversationId();
    const QString trip = conversationId("Trip plans");
    auto *rows = find<ConversationRowsView>(QStringLiteral("conversation-rows"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(spinUntil([&] { return rows->isShown(open) && rows->isShown(trip); }));

    EXPECT_GE(offeredFor(QStringLiteral("Conversation archived"),
                         [&] { chooseInRowMenu(open, QStringLiteral("conversation-action-archive")); }),
              promised);
    EXPECT_GE(offeredFor(QStringLiteral("Conversation deleted"),
                         [&] { chooseInRowMenu(trip, QStringLiteral("conversation-action-delete")); }),
              promised);

    {
        std::lock_guard guard(service.stateMutex());
        routes.assistant->memories.push_back({{"id", "mem-kept"}, {"text", "Prefers short answers"}});
    }
    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-assistant")));
    ASSERT_TRUE(waitFor(QStringLiteral("memory-delete-mem-kept")));
    EXPECT_GE(offeredFor(QStringLiteral("Note deleted"), [&] { click(QStringLiteral("memory-delete-mem-kept")); }),
              promised);
}

// The system has an opener that opens nothing (no browser behind it): Connect and the preview's Open in browser say
// that no application opened the address, and offer it to copy, rather than saying the browser has it.
TEST_F(ProgramWalkTest, AnAddressNoApplicationOpenedIsSaidWithTheOfferToCopyIt)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString asked = bin.filePath(QStringLiteral("asked"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit 3\n").arg(asked).toLocal8Bit());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Path {
        QByteArray was = qgetenv("PATH");
        ~Path() { qputenv("PATH", was); }
    } path;
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path.was);
    const auto askedOf = [&] {
        QFile file(asked);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    const QString notOpened = QStringLiteral("No application could open this address. Copy it and open it yourself.");
    const auto saysNotOpened = [&] {
        QLabel *text = nullptr;
        return spinUntil([&] {
            text = find<QLabel>(QStringLiteral("snack-bar-text"));
            return text && text->text() == notOpened;
        });
    };
    const auto copies = [&](const QString &address) {
        ASSERT_TRUE(click(QStringLiteral("snack-bar-action")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    };

    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));
    ask(QStringLiteral("/preview"));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(click(QStringLiteral("preview-code")));
    ASSERT_TRUE(click(QStringLiteral("panel-browser")));
    ASSERT_TRUE(saysNotOpened()) << "the preview's Open in browser";
    ASSERT_EQ(askedOf().size(), 1);
    const QString page = askedOf().first();
    EXPECT_TRUE(QFile::exists(page)) << "the page is there to open";
    copies(QUrl::fromLocalFile(page).toString());

    ASSERT_TRUE(click(QStringLiteral("sidebar-connections")));
    ASSERT_TRUE(click(QStringLiteral("connection-connect-drive")));
    ASSERT_TRUE(saysNotOpened()) << "Connect";
    ASSERT_EQ(askedOf().size(), 2);
    const QString connect = askedOf().last();
    EXPECT_TRUE(connect.endsWith(QStringLiteral("/connect/drive"))) << connect.toStdString();
    copies(connect);
}

// Sign-in in a window of a desktop's size, under the sign-in gate's line: its card fits with the space above it, and no
// scroll bar stands beside it for the space below alone.
TEST_P(ProgramSignInTest, SignInThatFitsItsWindowHasNoScrollBar)
{
    window->resize(1280, 720);
    VexarinPreLoginScaffold *signIn = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (auto *scaffold : window->findChildren<VexarinPreLoginScaffold *>())
            if (scaffold->isVisible() && scaffold->findChild<QWidget *>(QStringLiteral("vexarin-auth-register-link")))
                signIn = scaffold;
        return signIn && signIn->width() == 1280;
    }));
    QScrollArea *area = signIn->scrollArea();
    QWidget *card = signIn->child();
    // Once the page is laid out at the window's size.
    ASSERT_TRUE(spinUntil([&] { return area->widget()->width() == area->viewport()->width() && card->height() > 0; }));
    spin(100ms);
    const QRect shown(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
    ASSERT_TRUE(area->viewport()->rect().contains(shown)) << "the card fits";
    for (auto *field : card->findChildren<QLineEdit *>())
        EXPECT_GE(field->height(), field->sizeHint().height()) << "and is laid out whole";
    EXPECT_EQ(shown.top(), VexarinPreLoginScaffold::topSpace);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "nothing to scroll";
}

INSTANTIATE_TEST_SUITE_P(EnglishAndArabic, ProgramSignInTest, ::testing::Values("en", "ar"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace lumaroq::test
