#include "vexarin_ai/features/chat/approvals/approval_card.h"
#include "vexarin_ai/features/chat/approvals/local_files_approval_details.h"
#include "vexarin_ai/features/chat/approvals/mono_box.h"
#include "vexarin_ai/features/connections/connection_directory.h"

#include "vexarin_ai/tests/support/app_fixture.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_theme_watch.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

Approval approvalOf(const char *json)
{
    return Approval::fromJson(Json::parse(json));
}

QString textOf(const QWidget &root, const char *key)
{
    if (auto *label = root.findChild<QLabel *>(QString::fromLatin1(key)))
        return label->text();
    if (auto *text = root.findChild<MonoText *>(QString::fromLatin1(key)))
        return text->toPlainText();
    return QStringLiteral("<none>");
}

QPushButton *button(const QWidget &root, const char *key)
{
    return root.findChild<QPushButton *>(QString::fromLatin1(key));
}

// What a reader reads of the widget's tree, in the order it walks it: each shown text, field and button as its role
// and name, and a field or button that takes the focus with "(focus)".
void collectRead(QAccessibleInterface *iface, QStringList &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 40 || iface->state().invisible)
        return;
    const QString name = iface->text(QAccessible::Name);
    switch (iface->role()) {
    case QAccessible::StaticText:
        if (!name.isEmpty())
            out.append(name);
        break;
    case QAccessible::EditableText:
        out.append(QStringLiteral("field ") + name);
        break;
    case QAccessible::PushButton:
        out.append(QStringLiteral("button ") + name);
        break;
    default:
        if (iface->state().focusable)
            out.append(QStringLiteral("focusable ") + QString::fromLatin1(iface->object()->metaObject()->className())
                       + QLatin1Char(' ') + name);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectRead(iface->child(i), out, depth + 1);
}

QStringList readOut(QWidget &root)
{
    QStringList out;
    collectRead(QAccessible::queryAccessibleInterface(&root), out);
    return out;
}

// The keys of the controls Tab stops at from the field before the card to the field after it.
QStringList tabStops(QWidget &before, QWidget &after)
{
    QStringList keys;
    before.setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != &after; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now && now != &after)
            keys.append(now->objectName().isEmpty() ? QString::fromLatin1(now->metaObject()->className())
                                                    : now->objectName());
    }
    return keys;
}

} // namespace

TEST(PrettyArgumentsTest, WritesJsonIndentedInTheOrderReceived)
{
    struct Case { const char *why; Json arguments; QString expected; };
    const Case cases[] = {
        {"an object keeps its member order", Json::parse(R"({"z":1,"a":[true,null]})"),
         "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    null\n  ]\n}"},
        {"a text holding JSON is written the same way", Json(R"({"z":1,"a":"x"})"), "{\n  \"z\": 1,\n  \"a\": \"x\"\n}"},
        {"a text that is not JSON stays as it is", Json("rm -rf {build}"), "rm -rf {build}"},
        {"a text holding a JSON text", Json(R"("quoted")"), "\"quoted\""},
        {"a number", Json(12.5), "12.5"},
        {"a whole number stays exact", Json::parse("9007199254740993"), "9007199254740993"},
        {"a flag", Json(false), "false"},
        {"none shows as null", Json(), "null"},
        {"a list", Json::parse(R"([1,"two"])"), "[\n  1,\n  \"two\"\n]"},
        {"an empty object", Json::object(), "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(prettyArguments(c.arguments), c.expected);
    }
    EXPECT_NO_THROW(prettyArguments(Json(std::string("bad \xff byte")))) << "invalid UTF-8 must not escape the view";
}

struct ApprovalCardTest : AppFixture {
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    ApprovalCardContext context;

    void SetUp() override
    {
        AppFixture::SetUp();
        context.clock = [this] { return now; };
        context.l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    }
};

TEST_F(ApprovalCardTest, ButtonsAndBodyDependOnTheServerAndTool)
{
    struct Case {
        const char *why;
        const char *json;
        const char *reject;
        const char *approve;
        bool details;
    };
    const Case cases[] = {
        {"another server, write risk", R"({"id":"a1","server":"mail","tool":"send","risk":"write"})", "Reject", "Approve", false},
        {"a read-only local tool", R"({"id":"a2","server":"local-files","tool":"read_file","risk":"write"})", "Deny",
         "Allow once", false},
        {"a local command", R"({"id":"a3","server":"local-files","tool":"run_command","risk":"destructive",
                               "arguments":{"command":"ls"}})", "Deny", "Allow once", true},
        {"a local write", R"({"id":"a4","server":"local-files","tool":"write_file","arguments":{}})", "Deny", "Allow once", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Approval approval = approvalOf(c.json);
        ApprovalCard card(approval, {}, {}, false, context);
        EXPECT_EQ(button(card, "approval-reject")->text(), c.reject);
        EXPECT_EQ(button(card, "approval-approve")->text(), c.approve);
        EXPECT_EQ(card.findChild<QWidget *>("local-details-" + approval.id) != nullptr, c.details);
        EXPECT_EQ(card.findChild<MonoText *>("approval-arguments") != nullptr, !c.details);
    }
}

TEST_F(ApprovalCardTest, ShowsTheRowsAndArguments)
{
    ApprovalCard card(approvalOf(R"({"id":"a1","server":"mail","tool":"send","risk":"delete",
                                     "arguments":"{\"to\":\"ada\"}"})"), {}, {}, false, context);
    EXPECT_EQ(textOf(card, "approval-server"), "mail") << "no directory: the bare id";
    EXPECT_EQ(textOf(card, "approval-tool"), "send");
    EXPECT_EQ(textOf(card, "approval-risk"), QStringLiteral("destructive — Deletes or cannot be undone"));
    EXPECT_EQ(card.findChild<QLabel *>("approval-risk")->palette().color(QPalette::WindowText),
              HouseStyle::themeOf(&card).colors.error);
    EXPECT_EQ(textOf(card, "approval-arguments"), "{\n  \"to\": \"ada\"\n}");
    EXPECT_FALSE(card.findChild<QLabel *>("approval-expires"));
    EXPECT_FALSE(card.findChild<QLabel *>("approval-expired"));

    ApprovalCard none(approvalOf(R"({"id":"a2","server":"mail","tool":"send","risk":"write"})"), {}, {}, false, context);
    EXPECT_EQ(textOf(none, "approval-arguments"), "null");
    EXPECT_EQ(textOf(none, "approval-risk"), QStringLiteral("write — Changes data"));
}

TEST_F(ApprovalCardTest, NamesTheServerFromTheDirectory)
{
    signIn("u1");
    ConnectionDirectory directory(services->api());
    context.directory = &directory;
    ApprovalCard card(approvalOf(R"({"id":"a1","server":"mail","tool":"send"})"), {}, {}, false, context);
    EXPECT_EQ(textOf(card, "approval-server"), "mail") << "ids until the list has come";
    ASSERT_TRUE(spinUntil([&] { return textOf(card, "approval-server") == "Mail (mail)"; }));

    ApprovalCard unknown(approvalOf(R"({"id":"a2","server":"zzz","tool":"send"})"), {}, {}, false, context);
    EXPECT_EQ(textOf(unknown, "approval-server"), "zzz");
}

TEST_F(ApprovalCardTest, ExpiryIsDecidedOnEveryBuild)
{
    const QDateTime at = now.addSecs(60);
    Approval approval = approvalOf(R"({"id":"a1","server":"mail","tool":"send"})");
    approval.expiresAt = at;
    int approved = 0;
    ApprovalCard card(approval, [&] { ++approved; }, {}, false, context);
    ASSERT_TRUE(card.findChild<QLabel *>("approval-expires"));
    EXPECT_TRUE(textOf(card, "approval-expires").startsWith("Expires "));
    QTest::mouseClick(button(card, "approval-approve"), Qt::LeftButton);
    EXPECT_EQ(approved, 1);

    now = at; // the very instant of the expiry counts as expired
    card.rebuild();
    EXPECT_TRUE(card.expired());
    EXPECT_EQ(textOf(card, "approval-expired"), "This approval expired. The task continues without it.");
    EXPECT_FALSE(button(card, "approval-approve")->isEnabled());
    EXPECT_FALSE(button(card, "approval-reject")->isEnabled());
    QTest::mouseClick(button(card, "approval-approve"), Qt::LeftButton);
    EXPECT_EQ(approved, 1);

    approval.expiresAt.reset();
    card.setApproval(approval);
    EXPECT_FALSE(card.expired()) << "without an expiry it never turns expired";
    EXPECT_FALSE(card.findChild<QLabel *>("approval-expired"));
}

TEST_F(ApprovalCardTest, DecidingDisablesBothButtonsUntilItEnds)
{
    Approval approval = approvalOf(R"({"id":"a1","server":"local-files","tool":"read_file"})");
    approval.expiresAt = now.addSecs(5);
    ApprovalCard card(approval, {}, {}, true, context);
    EXPECT_FALSE(button(card, "approval-approve")->isEnabled());
    EXPECT_FALSE(button(card, "approval-reject")->isEnabled());
    card.setDeciding(false);
    EXPECT_TRUE(button(card, "approval-approve")->isEnabled());
    EXPECT_TRUE(button(card, "approval-reject")->isEnabled());

    card.setDeciding(true);
    now = now.addSecs(10);
    card.setDeciding(false);
    EXPECT_FALSE(button(card, "approval-approve")->isEnabled()) << "expired while deciding";
}

TEST_F(ApprovalCardTest, WithoutABridgeAFileChangeIsShownAsRequested)
{
    ApprovalCard card(approvalOf(R"({"id":"a9","server":"local-files","tool":"write_file",
                                     "arguments":{"path":"C:/x/notes.md","content":"hi\n"}})"), {}, {}, false, context);
    auto *details = card.localDetails();
    ASSERT_TRUE(details);
    ASSERT_TRUE(spinUntil([&] { return details->preview().has_value(); }));
    EXPECT_EQ(textOf(card, "local-note"), "The file is on another computer; only the requested change is shown.");
    EXPECT_EQ(textOf(card, "local-path"), "C:/x/notes.md");
    EXPECT_EQ(textOf(card, "local-diff"), "@@ -0,0 +1,1 @@\n+hi");
    EXPECT_FALSE(card.findChild<QWidget *>("local-new-file"));
}

TEST_F(ApprovalCardTest, ACommandShowsItsFolderLineAlsoWhenEmpty)
{
    ApprovalCard card(approvalOf(R"({"id":"a3","server":"local-files","tool":"run_command",
                                     "arguments":{"command":"git status"}})"), {}, {}, false, context);
    EXPECT_EQ(textOf(card, "local-command"), "git status");
    EXPECT_EQ(textOf(card, "local-cwd"), "");
}

// A reader meets the card as it reads: the title, each label before its value, what the call would do (each field
// named after its label), and only then the buttons that answer it; Tab keeps that order.
TEST_F(ApprovalCardTest, AReaderMeetsWhatIsAskedBeforeTheButtonsThatAnswerIt)
{
    struct Case {
        const char *why;
        const char *json;
        QStringList read;
        QStringList stops;
    };
    const Case cases[] = {
        {"another server's tool: its arguments",
         R"({"id":"a1","server":"mail","tool":"send","risk":"write","arguments":{"to":"ada"}})",
         {"Approval needed", "Server", "mail", "Tool", "send", "Risk", "write — Changes data", "Arguments",
          "field Arguments", "button Reject", "button Approve"},
         {"approval-arguments", "approval-reject", "approval-approve"}},
        {"a local command: the command and its folder",
         R"({"id":"a3","server":"local-files","tool":"run_command","risk":"destructive",
             "arguments":{"command":"git status","cwd":"C:/work"}})",
         {"Approval needed", "Server", "local-files", "Tool", "run_command", "Risk",
          "destructive — Deletes or cannot be undone", "Command", "field Command", "Folder", "C:/work", "button Deny",
          "button Allow once"},
         {"local-command", "approval-reject", "approval-approve"}},
        {"a local file write: the file and the change",
         R"({"id":"a9","server":"local-files","tool":"write_file","risk":"write",
             "arguments":{"path":"C:/x/notes.md","content":"hi\n"}})",
         {"Approval needed", "Server", "local-files", "Tool", "write_file", "Risk", "write — Changes data", "File",
          "C:/x/notes.md", "The file is on another computer; only the requested change is shown.", "Changes",
          "field Changes", "button Deny", "button Allow once"},
         {"local-diff", "approval-reject", "approval-approve"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // In a window between two fields, as in the chat: its content is made after the buttons.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *card = new ApprovalCard(approvalOf(c.json), {}, {}, false, context, &window);
        auto *after = new QLineEdit(&window);
        column->addWidget(before);
        column->addWidget(card);
        column->addWidget(after);
        window.resize(480, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (auto *details = card->localDetails(); details && c.stops.first() == "local-diff") {
            ASSERT_TRUE(spinUntil([&] { return details->preview().has_value(); }));
        }
        EXPECT_EQ(readOut(*card).join(" | ").toStdString(), c.read.join(" | ").toStdString());
        EXPECT_EQ(tabStops(*before, *after).join(", ").toStdString(), c.stops.join(", ").toStdString());

        // A theme switch makes the local details again, after the card's own build.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::darkGray);
        window.setPalette(palette);
        VexarinThemeWatch::settle();
        ASSERT_TRUE(spinUntil([&] {
            auto *first = card->findChild<QWidget *>(c.stops.first());
            return first && first->isVisible();
        })) << "the new content shows";
        EXPECT_EQ(tabStops(*before, *after).join(", ").toStdString(), c.stops.join(", ").toStdString())
            << "after a theme switch";
    }
}

} // namespace lumaroq::test
