// Tab through the home as the program starts it, by keyboard alone, in English and in Arabic: down the sidebar and on
// to the chat beside it in the order the screen reads, and into a long conversation onto what is in view.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace lumaroq::test {
namespace {

QString focusKey()
{
    QWidget *w = QApplication::focusWidget();
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
             : QStringLiteral("(nothing)");
}

void press(bool forward)
{
    QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// The keys of the controls Tab (or Shift+Tab) reaches from the focused one round to it again.
std::string round(bool forward)
{
    QStringList stops {focusKey()};
    for (int i = 0; i < 60; ++i) {
        press(forward);
        if (focusKey() == stops.first())
            break;
        stops.append(focusKey());
    }
    return stops.join(QStringLiteral(", ")).toStdString();
}

// The program started in the session's language given.
struct ProgramReadingOrderTest : ProgramFixture, ::testing::WithParamInterface<const char *> {
    QByteArray was;

    void SetUp() override
    {
        was = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", GetParam());
        ProgramFixture::SetUp();
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        qputenv("LANGUAGE", was);
    }

    // A conversation of the stand-in's with that many finished messages; gives its id.
    QString seedConversation(int count)
    {
        std::lock_guard guard(service.stateMutex());
        auto &store = *routes.assistant;
        auto messages = devservice::AssistantStore::Json::array();
        for (int i = 0; i < count; ++i) {
            const bool user = i % 2 == 0;
            messages.push_back({{"id", "m-" + std::to_string(i + 1)}, {"role", user ? "user" : "assistant"},
                                {"status", "done"},
                                {"content", user ? "Question " + std::to_string(i / 2 + 1) : "An answer of a few words."}});
        }
        const long long id = store.nextId++;
        store.conversations.push_back({{"id", id}, {"title", "Long"}, {"project_id", nullptr},
                                       {"model", "auto"}, {"pinned", false}, {"archived", false},
                                       {"last_message_at", "2026-12-01T10:00:00.000Z"}, {"messages", std::move(messages)}});
        return QString::number(id);
    }
};

std::string languageName(const ::testing::TestParamInfo<const char *> &info)
{
    return info.param;
}

} // namespace

// The sidebar is read first, top to bottom, then the chat beside it; each row from its start, which in Arabic is the
// right: there the sidebar stands at the right and the rows run from the right, so the order is the same.
TEST_P(ProgramReadingOrderTest, TabGoesDownTheSidebarThenThroughTheChatAndShiftTabBack)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    ASSERT_TRUE(waitFor(QStringLiteral("sidebar-recipes")));
    ASSERT_TRUE(waitFor(QStringLiteral("projects-new")));
    ASSERT_TRUE(settled());
    const bool arabic = qstrcmp(GetParam(), "ar") == 0;
    ASSERT_EQ(window->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
    QWidget *sidebar = find(QStringLiteral("home-sidebar"));
    ASSERT_TRUE(sidebar);
    ASSERT_EQ(sidebar->mapTo(window, QPoint()).x() > window->width() / 2, arabic) << "the sidebar at the start";

    QStringList home {
        "sidebar-collapse", "sidebar-new", "projects-toggle", "projects-new", "conversation-search", "conversation-sort",
        "conversation-rows", "conversation-archived", "sidebar-connections", "sidebar-recipes", "sidebar-settings",
        "composer-input", "attach", "voice-mic", "model-picker", "suggestion-group-write", "suggestion-group-code",
        "suggestion-group-files", "suggestion-group-blender", "suggestion-group-products", "suggestion-group-plan"};
    find(QStringLiteral("sidebar-collapse"))->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(round(true), home.join(QStringLiteral(", ")).toStdString()) << "Tab";
    std::reverse(home.begin() + 1, home.end());
    EXPECT_EQ(round(false), home.join(QStringLiteral(", ")).toStdString()) << "Shift+Tab";
}

// A long conversation opened from the library with Enter shows its end; the first Tab from the library on and the
// first Shift+Tab from the composer up both land on a control in view, and the conversation stays at its end.
TEST_P(ProgramReadingOrderTest, TheFirstKeysIntoALongConversationLandOnWhatIsInView)
{
    const QString id = seedConversation(60);
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    auto *rows = waitFor<ConversationRowsView>(QStringLiteral("conversation-rows"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(spinUntil([&] { return rows->isShown(id); }));
    ASSERT_TRUE(settled());
    rows->setFocus(Qt::TabFocusReason);
    rows->setCurrent(id);
    QTest::keyClick(rows, Qt::Key_Return);
    ChatMessageList *list = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        list = find<ChatMessageList>(QStringLiteral("message-list"));
        return list && list->rowCount() == 60 && list->laidOut() && list->atEnd();
    }, 20s));
    ASSERT_TRUE(settled());
    const auto inView = [&](QWidget *w) {
        return w && list->isAncestorOf(w)
            && list->viewport()->rect().contains(QRect(w->mapTo(list->viewport(), QPoint()), w->size()));
    };

    find(QStringLiteral("sidebar-settings"))->setFocus(Qt::OtherFocusReason);
    press(true);
    EXPECT_TRUE(inView(QApplication::focusWidget())) << focusKey().toStdString();
    EXPECT_TRUE(list->atEnd());

    find(QStringLiteral("composer-input"))->setFocus(Qt::OtherFocusReason);
    press(false);
    EXPECT_TRUE(inView(QApplication::focusWidget())) << focusKey().toStdString();
    EXPECT_TRUE(list->atEnd());
}

INSTANTIATE_TEST_SUITE_P(EnglishAndArabic, ProgramReadingOrderTest, ::testing::Values("en", "ar"), languageName);

} // namespace lumaroq::test
