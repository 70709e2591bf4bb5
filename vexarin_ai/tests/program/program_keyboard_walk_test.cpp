// A new user's walk through the program by keyboard alone, through its own start-up: Tab to a control, Space or Enter
// on it, and after each action the focus is where the user works (on the control used, or on what the action made),
// never on the navigation, and always on a shown, named control. Home and a chat with an answer, an approval and a
// branch; the settings with a switch and a note; the library with an archive, its Undo and a restore.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>

namespace lumaroq::test {
namespace {

const QString password = QStringLiteral("correct horse 1952");

struct ProgramKeyboardWalkTest : ProgramFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        {
            std::lock_guard guard(service.stateMutex());
            auto &store = *routes.assistant;
            store.memories.push_back({{"id", "mem-kept"}, {"text", "Prefers short answers"}});
            // The note the walk adds is "mem-100".
            store.nextId = 100;
        }
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), password));
        ASSERT_TRUE(settled());
    }

    static QWidget *focused() { return QApplication::focusWidget(); }

    static QString keyOf(const QWidget *w)
    {
        return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                 : QStringLiteral("(nothing)");
    }

    static QString nameOf(QWidget *w)
    {
        QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return iface ? iface->text(QAccessible::Name).trimmed() : QString();
    }

    // What is wrong with where the focus is, or nothing: it is on a shown control with a name and, unless only passed
    // on the way, inside the window and not scrolled out of sight.
    QString wrongWithFocus(bool passing = false) const
    {
        QWidget *w = focused();
        if (!w)
            return QStringLiteral("no control has the focus");
        const QString key = keyOf(w);
        if (!w->isVisible())
            return key + QStringLiteral(" is hidden");
        if (nameOf(w).isEmpty())
            return key + QStringLiteral(" has no name");
        if (w->window() != window)
            return key + QStringLiteral(" is in another window");
        if (passing)
            return {};
        if (w->visibleRegion().isEmpty() || !window->rect().intersects(QRect(w->mapTo(window, QPoint()), w->size())))
            return key + QStringLiteral(" is out of sight");
        return {};
    }

    // Checks that the focus, after what was done, is on the control of that key (or of a key that starts so, with the
    // trailing "*"), shown and named.
    void expectFocusOn(const QString &key, const char *after)
    {
        SCOPED_TRACE(after);
        const QString now = keyOf(focused());
        if (key.endsWith(u'*'))
            EXPECT_TRUE(now.startsWith(key.chopped(1))) << now.toStdString();
        else
            EXPECT_EQ(now.toStdString(), key.toStdString());
        EXPECT_EQ(wrongWithFocus().toStdString(), "");
    }

    // A key on the focused control, as the keyboard sends it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *w = focused();
        QTest::keyClick(w ? w : static_cast<QWidget *>(window), key, modifiers);
    }

    // Tab (or Shift+Tab) until the focus is on the control of that key (or of a key that starts so, with "*"); false
    // when a round of the window never meets it. Every stop on the way is a shown, named control; that a stop is
    // brought into sight is the scroll areas' own concern, checked where the walk acts.
    bool tabTo(const QString &key, bool backwards = false)
    {
        const auto there = [&] {
            const QString now = keyOf(focused());
            return key.endsWith(u'*') ? now.startsWith(key.chopped(1)) : now == key;
        };
        QStringList wrong;
        for (int i = 0; i < 150 && !there(); ++i) {
            press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            if (const QString problem = wrongWithFocus(true); !problem.isEmpty() && !wrong.contains(problem))
                wrong.append(problem);
        }
        EXPECT_TRUE(wrong.isEmpty()) << "on the way to " << key.toStdString() << ": "
                                     << wrong.join(QStringLiteral("; ")).toStdString();
        return there();
    }

    // Typed into the focused field and sent with Enter, once the chat takes a question.
    void askByKeyboard(const QString &question)
    {
        ASSERT_EQ(keyOf(focused()), QStringLiteral("composer-input"));
        QTest::keyClicks(focused(), question);
        ASSERT_TRUE(spinUntil([&] {
            auto *send = find<QAbstractButton>(QStringLiteral("send"));
            return send && send->isEnabled();
        }, 30s));
        press(Qt::Key_Return);
    }

    bool idle()
    {
        return spinUntil([&] {
            return find(QStringLiteral("send")) && !find(QStringLiteral("stop")) && !find(QStringLiteral("approval-card"));
        }, 30s);
    }

    // A popup's going leaves no window active without a window manager, once its events have run; a desktop hands the
    // activation back to the window it came from.
    void activateAgain()
    {
        settleEvents();
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }

    // Chooses an entry of the open menu as the keyboard does: Down until it is the active one, then Enter.
    void chooseInMenu(const QString &entry)
    {
        QMenu *menu = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            for (QMenu *m : window->findChildren<QMenu *>())
                if (m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        QAction *wanted = menu->findChild<QAction *>(entry);
        ASSERT_TRUE(wanted) << entry.toStdString();
        for (int i = 0; i < 10 && menu->activeAction() != wanted; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), wanted);
        QPointer<QMenu> closing(menu);
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return !closing || !closing->isVisible(); }));
        activateAgain();
    }
};

} // namespace

TEST_F(ProgramKeyboardWalkTest, ChatAnswerApprovalAndBranchKeepTheFocusWhereTheUserWorks)
{
    expectFocusOn(QStringLiteral("composer-input"), "home, signed in");

    askByKeyboard(QStringLiteral("Tell me about compound interest"));
    ASSERT_TRUE(waitForReceipt());
    ASSERT_TRUE(idle());
    expectFocusOn(QStringLiteral("composer-input"), "an answer came");

    askByKeyboard(QStringLiteral("/approval write the note"));
    ASSERT_TRUE(waitFor(QStringLiteral("approval-approve"), 30s));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tabTo(QStringLiteral("approval-approve")));
    expectFocusOn(QStringLiteral("approval-approve"), "Tab to Allow once");
    press(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("approval-card")); }, 30s));
    expectFocusOn(QStringLiteral("composer-input"), "Allow once");
    ASSERT_TRUE(idle());
    expectFocusOn(QStringLiteral("composer-input"), "the approved turn ended");

    QWidget *answer = findPrefixed(QStringLiteral("answer-"));
    ASSERT_TRUE(answer);
    const QString fork = QStringLiteral("fork-") + answer->objectName().mid(QStringLiteral("answer-").size());
    ASSERT_TRUE(tabTo(fork, true));
    expectFocusOn(fork, "Shift+Tab to Branch");
    QPointer<QWidget> composer = focused()->window()->findChild<QWidget *>(QStringLiteral("composer-input"));
    press(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] {
        QWidget *now = find(QStringLiteral("composer-input"));
        return now && now != composer.data();
    }, 30s)) << "the branch opens in a chat of its own";
    ASSERT_TRUE(settled());
    expectFocusOn(QStringLiteral("composer-input"), "Branch");
    EXPECT_EQ(focused(), find(QStringLiteral("composer-input"))) << "the new chat's composer, not the old one's";
}

TEST_F(ProgramKeyboardWalkTest, SettingsSwitchAndNoteKeepTheFocusOnWhatTheUserUsedOrMade)
{
    ASSERT_TRUE(tabTo(QStringLiteral("sidebar-settings")));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor(QStringLiteral("settings-nav-assistant")));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tabTo(QStringLiteral("settings-nav-assistant")));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor(QStringLiteral("memory-add-field")));
    ASSERT_TRUE(settled());
    expectFocusOn(QStringLiteral("settings-nav-assistant"), "the section chosen");

    // Space on a switch: once the service stored it, the focus is still on the switch.
    for (const char *key : {"setting-eu-only", "setting-memory"}) {
        const QString switchKey = QString::fromLatin1(key);
        ASSERT_TRUE(tabTo(switchKey)) << key;
        press(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] {
            auto *toggle = find(switchKey);
            return toggle && toggle->isEnabled();
        }));
        ASSERT_TRUE(settled());
        expectFocusOn(switchKey, key);
    }

    // A note added: the focus is on the note it made.
    ASSERT_TRUE(tabTo(QStringLiteral("memory-add-field")));
    QTest::keyClicks(focused(), QStringLiteral("Works in Tallinn"));
    ASSERT_TRUE(tabTo(QStringLiteral("memory-add")));
    press(Qt::Key_Space);
    const QString added = QStringLiteral("mem-100");
    ASSERT_TRUE(waitFor(QStringLiteral("memory-text-") + added, 20s));
    ASSERT_TRUE(settled());
    expectFocusOn(QStringLiteral("memory-edit-") + added, "Add");

    // Deleted: the focus is on what took its place; Undo brings the note and the focus back.
    ASSERT_TRUE(tabTo(QStringLiteral("memory-delete-mem-kept")));
    press(Qt::Key_Space);
    expectFocusOn(QStringLiteral("memory-edit-") + added, "Delete");
    ASSERT_TRUE(tabTo(QStringLiteral("snack-bar-action")));
    press(Qt::Key_Space);
    ASSERT_TRUE(settled());
    expectFocusOn(QStringLiteral("memory-edit-mem-kept"), "Undo");

    press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("settings-page")); }));
    expectFocusOn(QStringLiteral("sidebar-settings"), "back from the settings");
}

TEST_F(ProgramKeyboardWalkTest, TheLibrarysArchiveUndoAndRestoreKeepTheFocusOnTheRows)
{
    for (const char *question : {"First question", "Second question"}) {
        if (keyOf(focused()) != QStringLiteral("composer-input")) {
            ASSERT_TRUE(tabTo(QStringLiteral("sidebar-new")));
            press(Qt::Key_Return);
            ASSERT_TRUE(spinUntil([&] { return keyOf(focused()) == QStringLiteral("composer-input"); }));
        }
        askByKeyboard(QString::fromLatin1(question));
        ASSERT_TRUE(waitForReceipt());
        ASSERT_TRUE(idle());
    }
    auto *rows = find<ConversationRowsView>(QStringLiteral("conversation-rows"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(spinUntil([&] { return rows->rowCount() == 2; }));
    ASSERT_TRUE(settled());

    ASSERT_TRUE(tabTo(QStringLiteral("conversation-rows")));
    press(Qt::Key_End);
    const QString archived = rows->currentId().value_or(QString());
    ASSERT_FALSE(archived.isEmpty());
    press(Qt::Key_Menu);
    chooseInMenu(QStringLiteral("conversation-action-archive"));
    ASSERT_TRUE(spinUntil([&] { return !rows->isShown(archived); })) << "the row leaves as the menu closes";
    expectFocusOn(QStringLiteral("conversation-rows"), "Archive");

    ASSERT_TRUE(tabTo(QStringLiteral("snack-bar-action")));
    press(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return rows->isShown(archived); }));
    expectFocusOn(QStringLiteral("conversation-rows"), "Undo");
    EXPECT_EQ(rows->currentId(), archived) << "the row Undo brought back";

    // Archived for good, once the stand-in has the Undo, then restored from the archived conversations.
    const auto storedArchived = [&](bool archivedThere) {
        return spinUntil([&] {
            std::lock_guard guard(service.stateMutex());
            for (const auto &c : routes.assistant->conversations)
                if (QString::number(c["id"].get<long long>()) == archived)
                    return c["archived"].get<bool>() == archivedThere;
            return false;
        }, 20s);
    };
    ASSERT_TRUE(storedArchived(false));
    press(Qt::Key_Menu);
    chooseInMenu(QStringLiteral("conversation-action-archive"));
    ASSERT_TRUE(storedArchived(true));
    ASSERT_TRUE(tabTo(QStringLiteral("conversation-archived")));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor(QStringLiteral("archived-page"))) << keyOf(focused()).toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("restore-") + archived));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tabTo(QStringLiteral("restore-") + archived));
    press(Qt::Key_Space);
    expectFocusOn(QStringLiteral("archived-empty"), "Restore of the only archived conversation");

    press(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("archived-page")); }));
    ASSERT_TRUE(spinUntil([&] { return rows->isShown(archived); }));
    expectFocusOn(QStringLiteral("conversation-archived"), "back from the archived conversations");
}

} // namespace lumaroq::test
