// What a screen reader reads of the program's screens through the accessible tree, in the program as it starts: every
// control it can reach has a name, no name or description holds markup, the buttons that every row of a list has say
// which row they act on, and an approval card reads what it asks before the buttons that answer it.
#include "vexarin_ai/tests/program/program_fixture.h"

#include <QAccessible>
#include <QRegularExpression>

#include <set>

namespace lumaroq::test {
namespace {

// What a reader meets of the tree: its findings and what it reads, in the order it reads.
class TreeReading {
public:
    // Every shown window of the program, as a reader walks from each down.
    static TreeReading ofProgram()
    {
        TreeReading reading;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() != Qt::ToolTip)
                reading.walk(QAccessible::queryAccessibleInterface(top), 0);
        reading.findRowButtonsAlike();
        return reading;
    }

    // The widget and what it holds.
    static TreeReading of(QWidget *root)
    {
        TreeReading reading;
        reading.walk(QAccessible::queryAccessibleInterface(root), 0);
        reading.findRowButtonsAlike();
        return reading;
    }

    QStringList unnamed;  // controls that take the focus, or are buttons or fields, without a name
    QStringList markup;   // names and descriptions that hold a tag or an entity
    QStringList alike;    // buttons of different rows of one list that read the same
    QStringList read;     // every shown interface's role and name: "text …", "field …", "button …"

    QString findings() const
    {
        QStringList all;
        for (const QString &u : unnamed)
            all.append(QStringLiteral("no name: ") + u);
        for (const QString &m : markup)
            all.append(QStringLiteral("markup: ") + m);
        for (const QString &a : alike)
            all.append(QStringLiteral("alike: ") + a);
        return all.join(QStringLiteral("\n  "));
    }

    // The position in the reading of the first entry that starts so, or -1.
    qsizetype at(const QString &start, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < read.size(); ++i)
            if (read[i].startsWith(start))
                return i;
        return -1;
    }

private:
    static bool isControl(QAccessible::Role role)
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

    static QString roleWord(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::StaticText:
            return QStringLiteral("text");
        case QAccessible::EditableText:
            return QStringLiteral("field");
        case QAccessible::PushButton:
            return QStringLiteral("button");
        default:
            return QStringLiteral("role-") + QString::number(role, 16);
        }
    }

    static QString keyOf(const QObject *object)
    {
        if (!object)
            return QStringLiteral("item");
        return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ')
             + (object->objectName().isEmpty() ? QStringLiteral("(no key)") : object->objectName());
    }

    static QString describe(QAccessibleInterface *iface)
    {
        QString out = keyOf(iface->object());
        if (QAccessibleInterface *parent = iface->parent(); parent && parent->object())
            out += QStringLiteral(" in ") + keyOf(parent->object());
        return out;
    }

    // A tag ("<p", "</b") or an entity ("&amp;", "&#60;").
    static bool holdsMarkup(const QString &text)
    {
        static const QRegularExpression pattern(
            QStringLiteral("<\\s*/?\\s*[A-Za-z][A-Za-z0-9-]*|&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
        return pattern.match(text).hasMatch();
    }

    void walk(QAccessibleInterface *iface, int depth)
    {
        if (!iface || !iface->isValid() || depth > 120 || iface->state().invisible)
            return;
        const QAccessible::State state = iface->state();
        const QString name = iface->text(QAccessible::Name);
        const QString description = iface->text(QAccessible::Description);
        read.append(roleWord(iface->role()) + QLatin1Char(' ') + name);
        if ((state.focusable || isControl(iface->role())) && name.trimmed().isEmpty())
            unnamed.append(describe(iface));
        if (holdsMarkup(name))
            markup.append(describe(iface) + QStringLiteral(" named ") + name);
        if (holdsMarkup(description))
            markup.append(describe(iface) + QStringLiteral(" described ") + description);
        if (auto *widget = qobject_cast<QWidget *>(iface->object()); widget && state.focusable && !name.isEmpty()
            && (iface->role() == QAccessible::PushButton || iface->role() == QAccessible::ButtonMenu))
            buttons.append({name, widget});
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    }

    // The child of the ancestor that holds the widget.
    static QWidget *rowUnder(QWidget *ancestor, QWidget *widget)
    {
        while (widget && widget->parentWidget() != ancestor)
            widget = widget->parentWidget();
        return widget;
    }

    // The kinds of widget from the row down to the widget inside it.
    static QStringList pathFrom(QWidget *row, QWidget *widget)
    {
        QStringList kinds;
        for (QWidget *w = widget; w && w != row; w = w->parentWidget())
            kinds.prepend(QString::fromLatin1(w->metaObject()->className()));
        return kinds;
    }

    static bool inMessageList(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget())
            if (w->inherits("lumaroq::ChatMessageList"))
                return true;
        return false;
    }

    // Two buttons of one name, each the same button of its own row of one list: below the nearest widget that holds
    // both, each sits in a child of its own, the two children are of one kind, and each button sits in its row as the
    // other does in its own.
    //
    // The actions of the chat's messages are not counted: each message's row of actions follows the message it acts
    // on, and a message has no name short enough to put in its buttons'.
    void findRowButtonsAlike()
    {
        std::set<std::pair<QString, QString>> told;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            for (qsizetype j = i + 1; j < buttons.size(); ++j) {
                const auto &[name, a] = buttons[i];
                QWidget *b = buttons[j].second;
                if (buttons[j].first != name || a->window() != b->window())
                    continue;
                QWidget *common = a->parentWidget();
                while (common && !common->isAncestorOf(b))
                    common = common->parentWidget();
                QWidget *rowA = rowUnder(common, a);
                QWidget *rowB = rowUnder(common, b);
                if (!common || !rowA || !rowB || rowA == rowB || rowA->metaObject() != rowB->metaObject()
                    || pathFrom(rowA, a) != pathFrom(rowB, b) || inMessageList(common))
                    continue;
                if (told.insert({name, keyOf(common)}).second)
                    alike.append(QStringLiteral("\"") + name + QStringLiteral("\": ") + keyOf(a) + QStringLiteral(", ")
                                 + keyOf(b) + QStringLiteral(" in the rows of ") + keyOf(common));
            }
        }
    }

    QList<std::pair<QString, QWidget *>> buttons;
};

struct ProgramAccessibleTreeTest : ProgramFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        seed();
    }

    bool signUpAda()
    {
        return signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952"));
    }

    // Reads the tree once the screen is still and reports what a reader would stumble over.
    void expectReadable(const char *screen)
    {
        ASSERT_TRUE(settled()) << screen;
        const TreeReading reading = TreeReading::ofProgram();
        EXPECT_FALSE(reading.read.isEmpty()) << screen << ": the tree is read";
        EXPECT_TRUE(reading.findings().isEmpty()) << screen << ":\n  " << reading.findings().toStdString();
    }

    // The name a reader hears for the shown widget of that key.
    std::string nameOf(const QString &key) const
    {
        QWidget *widget = find(key);
        QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return iface ? iface->text(QAccessible::Name).toStdString() : "(not shown)";
    }

    // Waits for the chat to take a new question: Send offered in place of Stop, and no approval waiting.
    bool idle()
    {
        return spinUntil([&] {
            return find(QStringLiteral("send")) && !find(QStringLiteral("stop")) && !find(QStringLiteral("approval-card"));
        }, 30s);
    }

    // The card shown and laid out under the widget, with its change computed; null when none came.
    QWidget *approvalCardWith(const QString &field, QWidget *under = nullptr)
    {
        QWidget *card = nullptr;
        spinUntil([&] {
            card = nullptr;
            for (QWidget *w : (under ? under : window)->findChildren<QWidget *>(QStringLiteral("approval-card")))
                if (w->isVisible())
                    card = w;
            auto *deny = card ? card->findChild<QAbstractButton *>(QStringLiteral("approval-reject")) : nullptr;
            auto *shown = card ? card->findChild<QWidget *>(field) : nullptr;
            return deny && deny->isEnabled() && deny->width() > 20 && shown && shown->isVisible();
        }, 30s);
        return card;
    }

    // The card reads its title, what it asks (each label before its value, the field named after its label), then
    // its buttons: each part after the one before it.
    static void expectCardReadsInOrder(QWidget *card, const QStringList &inOrder)
    {
        const TreeReading reading = TreeReading::of(card);
        qsizetype from = 0;
        for (const QString &part : inOrder) {
            const qsizetype found = reading.at(part, from);
            EXPECT_GE(found, 0) << "\"" << part.toStdString() << "\" after what came before it in: "
                                << reading.read.join(QStringLiteral(" | ")).toStdString();
            if (found >= 0)
                from = found + 1;
        }
    }

    void seed()
    {
        std::lock_guard guard(service.stateMutex());
        auto &store = *routes.assistant;
        using Json = devservice::AssistantStore::Json;
        store.memories.push_back({{"id", "mem-1"}, {"text", "Prefers short answers"}});
        store.memories.push_back({{"id", "mem-2"}, {"text", "Writes in British English, and likes the tables to be "
                                                            "sorted by date with the newest first"}});
        for (const char *title : {"Trip to Porto", "Garden plans"}) {
            store.conversations.push_back({{"id", store.nextId++}, {"title", title}, {"project_id", nullptr},
                                           {"model", "auto"}, {"pinned", false}, {"archived", true},
                                           {"last_message_at", "2026-12-01T10:00:00.000Z"},
                                           {"messages", Json::array()}});
        }
        project = QString::number(store.nextId);
        store.projects.push_back({{"id", store.nextId++}, {"name", "Garden"}, {"instructions", nullptr},
                                  {"updated_at", "2026-12-01T10:00:00.000Z"},
                                  {"files", Json::array({
                                                {{"id", "pf-a"}, {"name", "beds.md"}, {"size", 120}, {"truncated", false}},
                                                {{"id", "pf-b"}, {"name", "seeds.csv"}, {"size", 340}, {"truncated", false}},
                                            })}});
    }

    QString project;
};

} // namespace

TEST_F(ProgramAccessibleTreeTest, ThePagesBeforeSignInReadWell)
{
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-sign-in")));
    expectReadable("sign-in");
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-register-link")));
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-name")));
    expectReadable("registration");
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-back")));
    ASSERT_TRUE(click(QStringLiteral("vexarin-auth-forgot")));
    ASSERT_TRUE(waitFor(QStringLiteral("vexarin-auth-back")));
    expectReadable("forgotten password");
}

TEST_F(ProgramAccessibleTreeTest, TheHomeAndAChatWithAnAnswerAndAnApprovalReadWell)
{
    ASSERT_TRUE(signUpAda());
    expectReadable("home");

    ask(QStringLiteral("Tell me about the stand-in"));
    ASSERT_TRUE(waitForReceipt()) << "the answer streamed in";
    ASSERT_TRUE(idle());
    expectReadable("the chat with its answer");

    ask(QStringLiteral("/approval"));
    QWidget *card = approvalCardWith(QStringLiteral("local-diff"));
    ASSERT_TRUE(card) << "the approval of a file write, with its change";
    expectReadable("the chat with an approval");
    EXPECT_EQ(nameOf(QStringLiteral("local-diff")), "Changes");
    expectCardReadsInOrder(card, {"text Approval needed", "text Server", "text local-files", "text Tool",
                                  "text write_file", "text File", "text Changes", "field Changes", "button Deny",
                                  "button Allow once"});
    ASSERT_TRUE(click(QStringLiteral("approval-reject")));
    ASSERT_TRUE(idle());
}

TEST_F(ProgramAccessibleTreeTest, TheLibrarysArchiveAndAProjectNameEachRowsButtonsAfterTheirRow)
{
    ASSERT_TRUE(signUpAda());
    ASSERT_TRUE(click(QStringLiteral("conversation-archived")));
    QWidget *restore = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (restore = findPrefixed(QStringLiteral("restore-"))) != nullptr; }, 20s));
    expectReadable("the archived conversations");
    QStringList restores;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->objectName().startsWith(QStringLiteral("restore-")))
            restores.append(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name));
    restores.sort();
    EXPECT_EQ(restores.join(QStringLiteral(", ")).toStdString(), "Restore Garden plans, Restore Trip to Porto");
    auto *shown = qobject_cast<QAbstractButton *>(restore);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text().toStdString(), "Restore") << "the button still shows its own text";
    ASSERT_TRUE(click(QStringLiteral("archived-back")));

    ASSERT_TRUE(click(QStringLiteral("project-") + project));
    ASSERT_TRUE(waitFor(QStringLiteral("project-file-delete-pf-b"), 20s));
    expectReadable("a project");
    EXPECT_EQ(nameOf(QStringLiteral("project-file-delete-pf-a")), "Delete file beds.md");
    EXPECT_EQ(nameOf(QStringLiteral("project-file-delete-pf-b")), "Delete file seeds.csv");
}

TEST_F(ProgramAccessibleTreeTest, EverySettingsSectionReadsWell)
{
    ASSERT_TRUE(signUpAda());
    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(waitFor(QStringLiteral("settings-nav-account")));
    QStringList sections;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("settings-nav-")))
            sections.append(w->objectName());
    ASSERT_GE(sections.size(), 4) << sections.join(QStringLiteral(", ")).toStdString();
    for (const QString &section : sections) {
        SCOPED_TRACE(section.toStdString());
        ASSERT_TRUE(click(section));
        if (section.endsWith(QStringLiteral("assistant"))) {
            ASSERT_TRUE(waitFor(QStringLiteral("memory-delete-mem-2"), 20s)) << "the notes came";
            EXPECT_EQ(nameOf(QStringLiteral("memory-edit-mem-1")), "Edit note Prefers short answers");
            EXPECT_EQ(nameOf(QStringLiteral("memory-delete-mem-2")),
                      "Delete note Writes in British English, and likes the tables…")
                << "a long note is cut short";
        }
        expectReadable(section.toUtf8().constData());
    }
}

TEST_F(ProgramAccessibleTreeTest, ConnectionsAndRecipesNameTheirButtonsAfterTheirRowsAndARunsApprovalReadsWell)
{
    ASSERT_TRUE(signUpAda());
    ASSERT_TRUE(click(QStringLiteral("sidebar-connections")));
    ASSERT_TRUE(waitFor(QStringLiteral("connection-card-crm"), 20s));
    expectReadable("connections");
    struct Named { const char *key; const char *name; const char *shown; };
    const Named connections[] = {
        {"connection-connect-calendar", "Reconnect Calendar", "Reconnect"},
        {"connection-disconnect-calendar", "Disconnect Calendar", "Disconnect"},
        {"connection-connect-drive", "Connect Drive", "Connect"},
        {"connection-disconnect-mail", "Disconnect Mail", "Disconnect"},
        {"connection-connect-notes", "Connect Notes", "Connect"},
        {"connection-disconnect-web", "Disconnect Web pages", "Disconnect"},
    };
    for (const Named &c : connections) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(nameOf(QString::fromLatin1(c.key)), c.name);
        auto *button = find<QAbstractButton>(QString::fromLatin1(c.key));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text().toStdString(), c.shown) << "the button still shows its own text";
    }
    ASSERT_TRUE(click(QStringLiteral("connections-back")));

    ASSERT_TRUE(click(QStringLiteral("sidebar-recipes")));
    ASSERT_TRUE(waitFor(QStringLiteral("recipe-open-rcp-plan"), 20s));
    expectReadable("recipes");
    EXPECT_EQ(nameOf(QStringLiteral("recipe-open-rcp-summary")), "Run Summarise a web page");
    EXPECT_EQ(nameOf(QStringLiteral("recipe-open-rcp-digest")), "Run Morning digest");
    EXPECT_EQ(nameOf(QStringLiteral("recipe-open-rcp-plan")), "Run Plan my week");
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("recipe-open-rcp-plan"))->text().toStdString(), "Run");

    ASSERT_TRUE(click(QStringLiteral("recipe-open-rcp-summary")));
    ASSERT_TRUE(type(QStringLiteral("recipe-param-url"), QStringLiteral("https://example.org/")));
    expectReadable("a recipe's run sheet");
    ASSERT_TRUE(click(QStringLiteral("recipe-run")));
    QWidget *sheet = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget *>(QStringLiteral("recipe-run-form")))
            sheet = top;
    ASSERT_TRUE(sheet) << "the run sheet";
    QWidget *card = approvalCardWith(QStringLiteral("approval-arguments"), sheet);
    ASSERT_TRUE(card) << "the run waits for its approval";
    expectReadable("a recipe run's approval");
    expectCardReadsInOrder(card, {"text Approval needed", "text Server", "text Tool", "text Risk", "text Arguments",
                                  "field Arguments", "button Reject", "button Approve"});
}

} // namespace lumaroq::test
