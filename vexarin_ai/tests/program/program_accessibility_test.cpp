// What a screen reader and a keyboard meet in the program's main screens: every control it can reach has a name, an
// answer reads block by block, Tab walks the pages before sign-in as they read, and every back arrow says where it
// goes in the user's language.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/features/settings/settings_nav_item.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

namespace lumaroq::test {
namespace {

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    QString out = object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ')
            + (object->objectName().isEmpty() ? QStringLiteral("(no key)") : object->objectName())
                         : QStringLiteral("item");
    if (QAccessibleInterface *parent = iface->parent(); parent && parent->object())
        out += QStringLiteral(" in ") + QString::fromLatin1(parent->object()->metaObject()->className()) + QLatin1Char(' ')
            + parent->object()->objectName();
    return out;
}

// The shown controls without a name, walking the tree a reader walks from the window down: every
// control that takes the focus and every button, field and list item, whether it takes the focus or not.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    if ((state.focusable || isControl(iface->role())) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(describe(iface));
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

// Every shown interface under the root as a reader walks it, parents before their children.
void walk(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 120 || iface->state().invisible)
        return;
    out.append(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), out, depth + 1);
}

// What the text interface reads, or "(no text)" where there is none.
QString readText(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

// Whether Tab may stop at the widget, as the window's focus chain offers it.
bool tabStop(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() && w->isVisible();
}

QString keyOf(const QWidget *w)
{
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
             : QStringLiteral("(nothing)");
}

std::string keysOf(const QList<QWidget *> &widgets)
{
    QStringList keys;
    for (const QWidget *w : widgets)
        keys.append(keyOf(w));
    return keys.join(QStringLiteral(", ")).toStdString();
}

// The Tab stops under the widget as a reader meets them: its shown children in rows from the top (a child that
// overlaps a row's height stands in it), each row from the side its text starts, each child followed by what it holds.
// A scrolled column reads in the order of its content, wherever its part out of sight lies.
void collectInReadingOrder(const QWidget *parent, QList<QWidget *> &out)
{
    QList<QWidget *> children;
    for (QObject *object : parent->children())
        if (auto *w = qobject_cast<QWidget *>(object); w && !w->isWindow() && w->isVisible())
            children.append(w);
    std::stable_sort(children.begin(), children.end(),
                     [](QWidget *a, QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    const bool rightToLeft = parent->layoutDirection() == Qt::RightToLeft;
    for (qsizetype first = 0; first < children.size();) {
        int bottom = children[first]->geometry().bottom();
        qsizetype end = first + 1;
        for (; end < children.size() && children[end]->geometry().top() <= bottom; ++end)
            bottom = std::max(bottom, children[end]->geometry().bottom());
        QList<QWidget *> row = children.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(), [&](QWidget *a, QWidget *b) {
            return rightToLeft ? a->geometry().right() > b->geometry().right()
                               : a->geometry().left() < b->geometry().left();
        });
        for (QWidget *w : row) {
            if (tabStop(w))
                out.append(w);
            collectInReadingOrder(w, out);
        }
        first = end;
    }
}

QList<QWidget *> inReadingOrder(const QWidget *window)
{
    QList<QWidget *> out;
    collectInReadingOrder(window, out);
    return out;
}

// Where Tab (or Shift+Tab) takes the focus from the focused control until it comes round to it again, that control
// first; at most a hundred presses.
QList<QWidget *> tabRound(bool forward)
{
    QWidget *start = QApplication::focusWidget();
    QList<QWidget *> stops {start};
    for (int i = 0; start && i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        stops.append(now);
        if (now == stops[stops.size() - 2])
            break; // the focus stays where it is
    }
    return stops;
}

struct ProgramAccessibilityTest : ProgramFixture {
    QStringList unnamedControls() const
    {
        QStringList unnamed;
        collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
        return unnamed;
    }

    void expectAllNamed(const char *screen) const
    {
        const QStringList unnamed = unnamedControls();
        EXPECT_TRUE(unnamed.isEmpty()) << screen << ": " << unnamed.join(QStringLiteral("; ")).toStdString();
    }

    QList<QAccessibleInterface *> shownInterfaces() const
    {
        QList<QAccessibleInterface *> all;
        walk(QAccessible::queryAccessibleInterface(window), all);
        return all;
    }

    // The first shown interface of the role whose text holds the words.
    QAccessibleInterface *reading(QAccessible::Role role, const QString &words) const
    {
        for (QAccessibleInterface *iface : shownInterfaces())
            if (iface->role() == role && readText(iface).contains(words))
                return iface;
        return nullptr;
    }

    QAccessibleInterface *firstOf(QAccessible::Role role) const
    {
        for (QAccessibleInterface *iface : shownInterfaces())
            if (iface->role() == role)
                return iface;
        return nullptr;
    }

    // Presses Tab until the keyboard reaches the widget, as a person walks the window; false when it never does.
    bool tabTo(QWidget *target) const
    {
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(keyTarget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    QWidget *keyTarget() const { return QApplication::focusWidget() ? QApplication::focusWidget() : window; }

    QString nameOf(const QString &key) const
    {
        QWidget *widget = find(key);
        QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("(not shown)");
    }
};

// The program started in the session's language given, read at its start as a user of that language starts it.
struct ProgramInLanguageTest : ProgramAccessibilityTest, ::testing::WithParamInterface<const char *> {
    QByteArray was;

    void SetUp() override
    {
        was = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", GetParam());
        ProgramAccessibilityTest::SetUp();
    }

    void TearDown() override
    {
        ProgramAccessibilityTest::TearDown();
        qputenv("LANGUAGE", was);
    }
};

struct ProgramTabOrderTest : ProgramInLanguageTest {};
struct ProgramBackArrowTest : ProgramInLanguageTest {};

std::string languageName(const ::testing::TestParamInfo<const char *> &info)
{
    return info.param;
}

} // namespace

TEST_F(ProgramAccessibilityTest, EveryControlOfTheMainScreensHasAName)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    ASSERT_TRUE(settled());
    expectAllNamed("sign-in");

    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(type(QStringLiteral("conversation-search"), QStringLiteral("tri")));
    ASSERT_TRUE(waitFor(QStringLiteral("conversation-search-clear")));
    // The icon-only buttons read their tips.
    for (const char *key : {"voice-mic", "attach", "send", "conversation-sort", "conversation-search-clear"}) {
        SCOPED_TRACE(key);
        QWidget *button = find(QString::fromLatin1(key));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(nameOf(QString::fromLatin1(key)), button->toolTip());
    }
    EXPECT_EQ(nameOf(QStringLiteral("conversation-search")), QStringLiteral("Search conversations"));
    EXPECT_EQ(nameOf(QStringLiteral("composer-input")), QStringLiteral("Message Lumaroq"));
    EXPECT_EQ(nameOf(QStringLiteral("conversation-rows")), QStringLiteral("Conversations"));
    expectAllNamed("home, searching");
    find<QLineEdit>(QStringLiteral("conversation-search"))->clear();

    ask(QStringLiteral("Tell me about the stand-in"));
    ASSERT_TRUE(waitForReceipt()) << "the answer streamed in";
    ASSERT_TRUE(settled());
    expectAllNamed("the chat with its answer");
    QAccessibleInterface *library = QAccessible::queryAccessibleInterface(find(QStringLiteral("conversation-rows")));
    ASSERT_TRUE(library && library->childCount() >= 1);
    EXPECT_FALSE(library->child(0)->text(QAccessible::Name).isEmpty()) << "the new conversation's row";

    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(waitFor(QStringLiteral("settings-nav-appearance"))) << "the settings show";
    ASSERT_TRUE(settled());
    expectAllNamed("settings");
}

TEST_F(ProgramAccessibilityTest, AReaderReadsAnAnswerBlockByBlock)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    // A reader is there from the start, as the answer's blocks are made and grow.
    EXPECT_FALSE(shownInterfaces().isEmpty());
    const QString question = QStringLiteral("How does compound interest work?");
    ask(question);
    ASSERT_TRUE(waitForReceipt()) << "the answer streamed in";

    // The messages are named after their conversation, as the library names it once the service has.
    auto *messages = find<ChatMessageList>(QStringLiteral("message-list"));
    ASSERT_TRUE(messages);
    EXPECT_TRUE(spinUntil([&] { return nameOf(QStringLiteral("message-list")) == question; }, 10s))
        << nameOf(QStringLiteral("message-list")).toStdString();

    EXPECT_TRUE(reading(QAccessible::Paragraph, question)) << "the user's message";

    // A paragraph, its formulas read as their TeX in the run of text and as items of their own.
    // The list shows the finished answer a frame after the receipt: a loaded machine may take a while.
    QAccessibleInterface *paragraph = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] { return (paragraph = reading(QAccessible::Paragraph, QStringLiteral("earns interest itself"))); }, 10s));
    EXPECT_EQ(readText(paragraph),
              QStringLiteral("Interest that is added to the balance earns interest itself, so after n years at the rate r a "
                             "balance grows by the factor (1 + r)^n. Added k times a year, the formula becomes:"));
    QStringList formulas;
    for (int i = 0; i < paragraph->childCount(); ++i) {
        QAccessibleInterface *item = paragraph->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::Equation);
        EXPECT_EQ(paragraph->indexOfChild(item), i);
        formulas.append(readText(item));
    }
    EXPECT_EQ(formulas, QStringList({"n", "r", "(1 + r)^n", "k"}));
    // The display formula on its row.
    EXPECT_TRUE(reading(QAccessible::Equation, QStringLiteral("A = P\\left(1 + \\frac{r}{k}\\right)^{k t}")));

    // A list of its items, each named by its text.
    QAccessibleInterface *list = nullptr;
    for (QAccessibleInterface *iface : shownInterfaces())
        if (!list && iface->role() == QAccessible::List && iface->object() != find(QStringLiteral("conversation-rows")))
            list = iface;
    ASSERT_TRUE(list) << "besides the library's";
    ASSERT_EQ(list->childCount(), 4);
    QAccessibleInterface *item = list->child(0);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("P: the starting balance"));
    ASSERT_GE(item->childCount(), 1);
    EXPECT_EQ(readText(item->child(0)), QStringLiteral("P: the starting balance"));
    EXPECT_EQ(list->child(3)->text(QAccessible::Name), QStringLiteral("t: the number of years"));

    // A table of cells, the header row's cells the columns' headers.
    QAccessibleInterface *table = firstOf(QAccessible::Table);
    ASSERT_TRUE(table);
    QAccessibleTableInterface *grid = table->tableInterface();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->columnCount(), 2);
    QAccessibleInterface *cell = grid->cellAt(2, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(readText(cell), QStringLiteral("1050.00"));
    ASSERT_TRUE(cell->tableCellInterface());
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 2);
    const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(readText(headers[0]), QStringLiteral("Balance at 5 %"));
    EXPECT_EQ(grid->columnDescription(0), QStringLiteral("Year"));

    // The code, line by line.
    QAccessibleInterface *code = reading(QAccessible::Paragraph, QStringLiteral("def balance(start, rate, years):"));
    ASSERT_TRUE(code);
    const QString all = readText(code);
    int start = -1, end = -1;
    QString line = code->textInterface()->textAtOffset(int(all.indexOf(QStringLiteral("return"))),
                                                       QAccessible::LineBoundary, &start, &end);
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    EXPECT_EQ(line, QStringLiteral("    return start * (1 + rate) ** years"));

    // Selected through the text interface, the words are the list's selection: what Copy copies.
    QAccessibleTextInterface *text = paragraph->textInterface();
    text->setSelection(0, 0, 8);
    int from = -1, to = -1;
    text->selection(0, &from, &to);
    EXPECT_EQ(std::pair(from, to), std::pair(0, 8));
    EXPECT_EQ(messages->selectedText(), QStringLiteral("Interest"));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_TRUE(messages->selectedText().isEmpty());

    // The citation in the text is a link named after its source, that a reader can follow.
    QAccessibleInterface *cited = reading(QAccessible::Paragraph, QStringLiteral("added at fixed intervals [1]."));
    ASSERT_TRUE(cited);
    QAccessibleInterface *citation = nullptr;
    for (int i = 0; i < cited->childCount(); ++i)
        if (cited->child(i) && cited->child(i)->role() == QAccessible::Link)
            citation = cited->child(i);
    ASSERT_TRUE(citation) << "a link among the paragraph's items";
    EXPECT_EQ(citation->text(QAccessible::Name), QStringLiteral("Compound interest explained"));
    ASSERT_TRUE(citation->actionInterface());
    EXPECT_TRUE(citation->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST_F(ProgramAccessibilityTest, TheKeyboardShowsWhereItIsAndPressesWhatItShows)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
    ASSERT_TRUE(input);
    // The home screen lays itself out first: a key press alone lets no posted layout run.
    spin(200ms);
    input->setFocus(Qt::OtherFocusReason);

    // The composer's icon buttons and the sidebar's, reached with Tab, show that the keyboard is there.
    for (const char *key : {"attach", "voice-mic", "sidebar-connections", "sidebar-settings"}) {
        SCOPED_TRACE(key);
        QWidget *button = find(QString::fromLatin1(key));
        ASSERT_TRUE(button);
        const QImage idle = button->grab().toImage();
        ASSERT_TRUE(tabTo(button));
        EXPECT_NE(button->grab().toImage(), idle);
    }

    // Enter presses the focused button.
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor(QStringLiteral("settings-page")));
    // The sections are buttons that say which one is chosen, not check boxes; the arrow says it goes back.
    const QList<SettingsNavItem *> sections = window->findChildren<SettingsNavItem *>();
    ASSERT_FALSE(sections.isEmpty());
    for (SettingsNavItem *section : sections) {
        SCOPED_TRACE(section->objectName().toStdString());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(section);
        EXPECT_EQ(iface->role(), QAccessible::PushButton);
        EXPECT_FALSE(iface->state().checkable);
        EXPECT_EQ(bool(iface->state().selected), section->selected());
        EXPECT_EQ(iface->text(QAccessible::Name), section->text());
    }
    EXPECT_EQ(nameOf(QStringLiteral("settings-back")), QStringLiteral("Back"));

    // Escape takes the way back that the arrow offers.
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !find(QStringLiteral("settings-page")); }, 10s));
    EXPECT_TRUE(find(QStringLiteral("composer-input")));
}

// Tab and Shift+Tab reach every control of a page before sign-in, the note and link under the form among them, in the
// order the page reads, and come round to where they began.
TEST_P(ProgramTabOrderTest, TabWalksThePagesBeforeSignInAsTheyRead)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    struct Page { const char *name; const char *opener; const char *shown; };
    const Page pages[] = {
        {"sign-in", nullptr, "vexarin-auth-sign-in"},
        {"registration", "vexarin-auth-register-link", "vexarin-auth-name"},
        {"forgotten password", "vexarin-auth-forgot", "vexarin-auth-back"},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        if (page.opener) {
            ASSERT_TRUE(click(QString::fromLatin1(page.opener)));
        }
        ASSERT_TRUE(waitFor(QString::fromLatin1(page.shown)));
        ASSERT_TRUE(settled());
        const QList<QWidget *> read = inReadingOrder(window);
        ASSERT_GE(read.size(), 3) << keysOf(read);
        EXPECT_TRUE(read.contains(find(QStringLiteral("signup-elsewhere-link")))) << keysOf(read);
        read.first()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), read.first());

        EXPECT_EQ(keysOf(tabRound(true)), keysOf(read)) << "Tab";
        QList<QWidget *> backwards = read;
        std::reverse(backwards.begin() + 1, backwards.end());
        EXPECT_EQ(keysOf(tabRound(false)), keysOf(backwards)) << "Shift+Tab";

        if (page.opener) {
            ASSERT_TRUE(click(QStringLiteral("vexarin-auth-back")));
            ASSERT_TRUE(spinUntil([&] {
                return find(QStringLiteral("vexarin-auth-sign-in")) && !find(QString::fromLatin1(page.shown));
            }));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndArabic, ProgramTabOrderTest, ::testing::Values("en", "ar"), languageName);

// Every page the user goes back from names its arrow after the way back, in the user's language: the settings and
// their sections, the chat, projects and a project, recipes, the archived conversations and the connections.
TEST_P(ProgramBackArrowTest, EveryBackArrowSaysBackInTheUsersLanguage)
{
    const QString back = QStringLiteral("Zurück");
    QString project;
    {
        std::lock_guard guard(service.stateMutex());
        auto &store = *routes.assistant;
        project = QString::number(store.nextId);
        store.projects.push_back({{"id", store.nextId++}, {"name", "Garden"}, {"instructions", nullptr},
                                  {"updated_at", "2026-12-01T10:00:00.000Z"},
                                  {"files", devservice::AssistantStore::Json::array()}});
    }
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));

    struct Page { const char *name; QString opener; const char *arrow; };
    const auto visit = [&](const Page &page) {
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(click(page.opener));
        const QString arrow = QString::fromLatin1(page.arrow);
        ASSERT_TRUE(waitFor(arrow));
        EXPECT_EQ(nameOf(arrow).toStdString(), back.toStdString());
        ASSERT_TRUE(click(arrow));
        ASSERT_TRUE(spinUntil([&] { return !find(arrow); }));
    };
    // The wide layout.
    const Page wide[] = {
        {"settings", QStringLiteral("sidebar-settings"), "settings-back"},
        {"connections", QStringLiteral("sidebar-connections"), "connections-back"},
        {"recipes", QStringLiteral("sidebar-recipes"), "recipes-back"},
        {"archived conversations", QStringLiteral("conversation-archived"), "archived-back"},
        {"a project", QStringLiteral("project-") + project, "project-back"},
    };
    for (const Page &page : wide)
        visit(page);

    // The narrow layout's own pages.
    window->resize(700, 780);
    ASSERT_TRUE(waitFor(QStringLiteral("projects-entry")));
    visit({"projects", QStringLiteral("projects-entry"), "projects-back"});
    visit({"a chat", QStringLiteral("list-new"), "chat-back"});
    ASSERT_TRUE(click(QStringLiteral("home-settings")));
    visit({"a settings section", QStringLiteral("settings-section-account"), "settings-section-back"});
}

INSTANTIATE_TEST_SUITE_P(German, ProgramBackArrowTest, ::testing::Values("de"), languageName);

} // namespace lumaroq::test
