#include "vexarin_ai/features/chat/message/message_bubble.h"

#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/message/read_aloud_controller.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/answer/source_chips.h"
#include "vexarin_ai/features/chat/message/thinking_block.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;

// Speaks until stopped; remembers what it was given.
struct SilentSpeaker : Speaker {
    QStringList spoken;
    VexarinSharedFuture<void> end = VexarinSharedFuture<void>::pending();

    QCoro::Task<> speak(QString text) override
    {
        spoken << text;
        end = VexarinSharedFuture<void>::pending();
        const auto until = end;
        co_await until;
    }
    QCoro::Task<> stop() override
    {
        end.complete();
        co_return;
    }
};

Message answer(const QString &content, MessageStatus status = MessageStatus::complete)
{
    Message m;
    m.id = QStringLiteral("a1");
    m.role = MessageRole::assistant;
    m.content = content;
    m.status = status;
    return m;
}

Message userMessage(const QString &content)
{
    Message m;
    m.id = QStringLiteral("u1");
    m.role = MessageRole::user;
    m.content = content;
    return m;
}

const char *const kAnswerKeys[] = {"copy-reply-", "read-aloud-", "save-image-", "retry-stronger-", "regenerate-", "fork-"};
const char *const kUserKeys[] = {"fork-", "undo-", "edit-message-"};

class MessageBubbleTest : public ::testing::Test {
protected:
    MessageBubbleTest() : speaker(new SilentSpeaker), readAloud(std::unique_ptr<Speaker>(speaker)) { }

    MessageBubble &show(MessageBubbleInputs inputs, int width = 720)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        bubble = new MessageBubble(window.get());
        layout->addWidget(bubble);
        layout->addStretch(1);
        // Focus elsewhere, as the composer has it in the chat.
        elsewhere = new QLineEdit(window.get());
        layout->addWidget(elsewhere);
        if (!inputs.readAloud)
            inputs.readAloud = &readAloud;
        bubble->setInputs(std::move(inputs));
        window->resize(width, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        elsewhere->setFocus();
        // The pointer away from the message: it starts wherever the last test left it.
        QTest::mouseMove(window.get(), QPoint(window->width() - 1, window->height() - 1));
        settle();
        return *bubble;
    }
    void update(const std::function<void(MessageBubbleInputs &)> &change)
    {
        MessageBubbleInputs next = bubble->inputs();
        change(next);
        bubble->setInputs(std::move(next));
        settle();
    }
    static void settle() { QApplication::processEvents(); }

    template <class T = QWidget>
    T *find(const QString &key) const
    {
        return bubble->findChild<T *>(key);
    }
    // The offered actions' key prefixes, in the order the row shows them.
    QStringList offered() const
    {
        std::vector<std::pair<int, QString>> shown;
        const QString id = bubble->inputs().message.id;
        for (const char *prefix : kAnswerKeys)
            collect(shown, prefix, id);
        for (const char *prefix : {"undo-", "edit-message-"})
            collect(shown, prefix, id);
        std::sort(shown.begin(), shown.end());
        QStringList out;
        for (const auto &[x, key] : shown)
            out << key;
        return out;
    }
    void collect(std::vector<std::pair<int, QString>> &into, const char *prefix, const QString &id) const
    {
        auto *b = find<QToolButton>(QString::fromLatin1(prefix) + id);
        if (b && b->isVisibleTo(bubble))
            into.emplace_back(b->mapTo(bubble, QPoint()).x(), QString::fromLatin1(prefix));
    }
    QLabel *labelWithText(const QString &text) const
    {
        for (QLabel *l : bubble->findChildren<QLabel *>()) {
            if (l->text() == text && l->isVisibleTo(bubble))
                return l;
        }
        return nullptr;
    }

    SilentSpeaker *speaker;
    ReadAloudController readAloud;
    std::unique_ptr<QWidget> window;
    MessageBubble *bubble = nullptr;
    QLineEdit *elsewhere = nullptr;
};

TEST_F(MessageBubbleTest, OffersActionsByState)
{
    const auto all = [](MessageBubbleInputs &in) {
        in.onFork = [] {};
        in.onUndo = [] {};
        in.onEdit = [] {};
        in.onRegenerate = [] {};
        in.onRetryStronger = [] {};
    };
    struct Case {
        const char *why;
        Message message;
        bool isCurrent;
        bool callbacks;
        bool canRetryStronger;
        QStringList expected;
    };
    const Case cases[] = {
        {"the running turn's answer offers nothing", answer("Half an answer"), true, true, true, {}},
        {"… whatever its status says", answer("Half", MessageStatus::error), true, true, true, {}},
        {"a finished answer offers all, in order", answer("Done."), false, true, true,
         {"copy-reply-", "read-aloud-", "save-image-", "retry-stronger-", "regenerate-", "fork-"}},
        {"without the chat's actions: copy, read aloud, save", answer("Done."), false, false, true,
         {"copy-reply-", "read-aloud-", "save-image-"}},
        {"a stronger retry needs the service's mark", answer("Done."), false, true, false,
         {"copy-reply-", "read-aloud-", "save-image-", "regenerate-", "fork-"}},
        {"only a thinking section: nothing to read aloud", answer("<think>hmm</think>  "), false, false, false,
         {"copy-reply-", "save-image-"}},
        {"an error with text is a finished answer", answer("Partial", MessageStatus::error), false, true, false,
         {"copy-reply-", "read-aloud-", "save-image-", "regenerate-", "fork-"}},
        {"an error without text: retry, regenerate, branch", answer("", MessageStatus::error), false, true, true,
         {"retry-stronger-", "regenerate-", "fork-"}},
        {"a user message with every action", userMessage("Hi"), false, true, false, {"fork-", "undo-", "edit-message-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        MessageBubbleInputs in {.message = c.message};
        in.message.canRetryStronger = c.canRetryStronger;
        in.isCurrent = c.isCurrent;
        if (c.callbacks)
            all(in);
        if (c.isCurrent)
            in.onRetryStronger = nullptr; // the chat gives none while busy
        show(std::move(in));
        EXPECT_EQ(offered(), c.expected);
    }
}

TEST_F(MessageBubbleTest, AUserRowNeedsOnlyOneAction)
{
    show({.message = userMessage("Hi"), .onFork = [] {}});
    EXPECT_EQ(offered(), QStringList {"fork-"});

    show({.message = userMessage("Hi")});
    EXPECT_EQ(offered(), QStringList {});
    for (const char *prefix : kUserKeys)
        EXPECT_FALSE(find(QString::fromLatin1(prefix) + "u1")->isVisibleTo(bubble));
}

TEST_F(MessageBubbleTest, TheRunningAnswerShowsWorkingThenTextAndTheProgressMark)
{
    show({.message = answer(""), .isCurrent = true});
    EXPECT_TRUE(labelWithText("Working…"));
    EXPECT_FALSE(find("answer-progress")->isVisibleTo(bubble));

    update([](MessageBubbleInputs &in) { in.message.content = QStringLiteral("First **words**"); });
    EXPECT_FALSE(labelWithText("Working…"));
    auto *markdown = bubble->findChild<AssistantMarkdownView *>();
    ASSERT_TRUE(markdown);
    EXPECT_EQ(markdown->text(), "First **words**");
    EXPECT_TRUE(find("answer-progress")->isVisibleTo(bubble));
    EXPECT_EQ(find("answer-progress")->size(), QSize(24, 8)) << "2 high, 6 below the content";

    update([](MessageBubbleInputs &in) {
        in.message.content += QStringLiteral(" and more");
        in.isCurrent = false;
    });
    EXPECT_EQ(bubble->findChild<AssistantMarkdownView *>(), markdown) << "the growing answer keeps its view";
    EXPECT_EQ(markdown->text(), "First **words** and more");
    EXPECT_FALSE(find("answer-progress")->isVisibleTo(bubble));
    EXPECT_EQ(offered(), (QStringList {"copy-reply-", "read-aloud-", "save-image-"}));
}

TEST_F(MessageBubbleTest, AStatusViewSitsFirstAndReplacesWorking)
{
    QPointer<QWidget> line = new QLabel(QStringLiteral("status line"));
    show({.message = answer(""), .isCurrent = true, .status = line});
    EXPECT_FALSE(labelWithText("Working…"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->parentWidget(), bubble->answerColumn());
    EXPECT_TRUE(line->isVisibleTo(bubble));

    QPointer<QWidget> next = new QLabel(QStringLiteral("finished line"));
    update([&](MessageBubbleInputs &in) {
        in.status = next;
        in.message.content = QStringLiteral("Answer");
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(line) << "a status view no longer given goes";
    ASSERT_TRUE(next);
    EXPECT_LT(next->y(), bubble->findChild<AssistantMarkdownView *>()->y());
}

TEST_F(MessageBubbleTest, ThinkingIsLiveOnlyInTheRunningTurnAndCopyAndReadLeaveItOut)
{
    show({.message = answer("<think>Weighing it"), .isCurrent = true});
    auto *block = find<ThinkingBlock>("thinking-a1");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->label(), "Thinking…");
    EXPECT_TRUE(block->shownExpanded());
    EXPECT_FALSE(labelWithText("Working…"));

    update([](MessageBubbleInputs &in) { in.isCurrent = false; });
    EXPECT_EQ(find<ThinkingBlock>("thinking-a1"), block);
    EXPECT_EQ(block->label(), "Thought process");
    EXPECT_FALSE(block->shownExpanded());

    update([](MessageBubbleInputs &in) { in.message.content = QStringLiteral("<think>Weighing it</think>\nThe answer."); });
    find<QToolButton>("copy-reply-a1")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "The answer.");
    find<QToolButton>("read-aloud-a1")->click();
    ASSERT_TRUE(test::spinUntil([&] { return !speaker->spoken.isEmpty(); }));
    EXPECT_FALSE(speaker->spoken.first().contains(QStringLiteral("Weighing")));
}

TEST_F(MessageBubbleTest, TheFailureMarkOnlyWithoutText)
{
    show({.message = answer("", MessageStatus::error)});
    EXPECT_TRUE(labelWithText("This answer could not be completed."));
    show({.message = answer("Cut off mid", MessageStatus::error)});
    EXPECT_FALSE(labelWithText("This answer could not be completed."));
    EXPECT_TRUE(bubble->findChild<AssistantMarkdownView *>());
}

TEST_F(MessageBubbleTest, ReceiptLineAndToolsNoteUnderTheAnswer)
{
    Message m = answer("Paid answer");
    show({.message = m});
    EXPECT_FALSE(find("receipt-a1")->isVisibleTo(bubble));
    EXPECT_FALSE(find("tools-unavailable-a1")->isVisibleTo(bubble));

    Receipt r;
    r.steps = 1;
    r.freeRetry = true;
    r.toolsUnavailable = true;
    update([&](MessageBubbleInputs &in) { in.message.receipt = r; });
    auto *line = find<QLabel>("receipt-a1");
    auto *note = find<QLabel>("tools-unavailable-a1");
    ASSERT_TRUE(line && note);
    EXPECT_EQ(line->text(), QString::fromUtf8("1 step · Free retry"));
    EXPECT_TRUE(note->isVisibleTo(bubble));
    EXPECT_EQ(note->text(), "This model can't use your connected products; choose Auto or another model to use them.");
    const QRect column = bubble->answerColumn()->geometry();
    EXPECT_GE(line->mapTo(bubble, QPoint()).y(), column.bottom()) << "outside what Save as image captures";
}

TEST_F(MessageBubbleTest, TheRowShowsWhileFocusIsInsideOrTheAnswerIsSpoken)
{
    show({.message = answer("Speak me"), .onRegenerate = [] {}});
    auto *regenerate = find<QToolButton>("regenerate-a1");
    ASSERT_TRUE(regenerate);
    EXPECT_FALSE(bubble->actionsShown());
    EXPECT_TRUE(regenerate->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "a hidden row lets the pointer through";
    const QPoint before = regenerate->mapTo(bubble, QPoint());

    regenerate->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(bubble->actionsShown());
    EXPECT_EQ(regenerate->mapTo(bubble, QPoint()), before) << "the row kept its place while hidden";
    elsewhere->setFocus();
    settle();
    EXPECT_FALSE(bubble->actionsShown());

    auto *read = find<QToolButton>("read-aloud-a1");
    EXPECT_EQ(read->toolTip(), "Read aloud");
    read->click();
    ASSERT_TRUE(test::spinUntil([&] { return readAloud.isSpeaking("a1"); }));
    EXPECT_TRUE(bubble->actionsShown()) << "shown while this answer is spoken";
    EXPECT_EQ(read->toolTip(), "Stop reading");
    (void)readAloud.stop();
    ASSERT_TRUE(test::spinUntil([&] { return !readAloud.isSpeaking("a1"); }));
    EXPECT_FALSE(bubble->actionsShown());
    EXPECT_EQ(read->toolTip(), "Read aloud");
}

// Counts the layout requests and paints that reach a bubble and its parts.
struct LayoutAndPaint : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest || event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(MessageBubbleTest, TheSameInputsAgainNeitherLayOutNorPaint)
{
    // The list gives every bubble it made new inputs on each change of the chat, many times a second
    // while an answer streams; a bubble whose message did not change must cost nothing.
    struct Case { const char *why; MessageBubbleInputs inputs; };
    const Case cases[] = {
        {"an answer", {.message = answer("A **short** answer."), .onRegenerate = [] {}}},
        {"a question", {.message = userMessage("A question"), .onEdit = [] {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        show(c.inputs);
        // What the first show lays out and paints late comes first.
        test::spin(100ms);
        LayoutAndPaint seen;
        bubble->installEventFilter(&seen);
        for (QWidget *part : bubble->findChildren<QWidget *>())
            part->installEventFilter(&seen);
        for (int i = 0; i < 3; ++i)
            update([](MessageBubbleInputs &) {});
        test::spin(50ms);
        EXPECT_EQ(seen.count, 0);
    }
}

TEST_F(MessageBubbleTest, PointerOverTheMessageShowsTheRow)
{
    show({.message = userMessage("Hover me"), .onEdit = [] {}});
    auto *text = find("user-bubble-u1");
    ASSERT_TRUE(text);
    QTest::mouseMove(window.get(), QPoint(5, window->height() - 5));
    settle();
    EXPECT_FALSE(bubble->actionsShown());
    QTest::mouseMove(text, text->rect().center());
    EXPECT_TRUE(test::spinUntil([&] { return bubble->actionsShown(); }));
    QTest::mouseMove(window.get(), QPoint(5, window->height() - 5));
    EXPECT_TRUE(test::spinUntil([&] { return !bubble->actionsShown(); }));
}

TEST_F(MessageBubbleTest, AUserBubbleSitsAtTheEndSideAtMostFourFifthsWide)
{
    const QString longText = QString(QStringLiteral("A long line of words ")).repeated(30);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        show({.message = userMessage(longText)});
        window->setLayoutDirection(direction);
        settle();
        auto *text = find("user-bubble-u1");
        ASSERT_TRUE(text);
        const QRect r(text->mapTo(bubble, QPoint()), text->size());
        EXPECT_LE(r.width(), int(bubble->width() * 0.8));
        EXPECT_GT(r.width(), int(bubble->width() * 0.7));
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(r.right(), bubble->width() - 1);
        else
            EXPECT_EQ(r.left(), 0);
    }
    show({.message = userMessage("Short <b>not bold</b>")});
    auto *text = find("user-bubble-u1");
    EXPECT_LT(text->width(), 300) << "as wide as its text";
    auto *shown = dynamic_cast<SelectableText *>(text);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textOf(0, shown->textLength()), QStringLiteral("Short <b>not bold</b>")) << "plain text, no markup";
}

TEST_F(MessageBubbleTest, EditingReplacesTheBubbleWithTheEditor)
{
    QStringList submitted;
    int cancelled = 0;
    show({.message = userMessage("Original"),
          .onEdit = [] {},
          .editing = true,
          .onSubmitEdit = [&](const QString &t) { submitted << t; },
          .onCancelEdit = [&] { ++cancelled; }});
    QWidget *editor = find("edit-u1");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(find("user-bubble-u1")->isVisibleTo(bubble));
    auto *field = editor->findChild<QPlainTextEdit *>("message-editor-input");
    EXPECT_EQ(field->toPlainText(), "Original");
    QTest::mouseClick(editor->findChild<QPushButton *>("message-editor-send"), Qt::LeftButton);
    EXPECT_EQ(submitted, QStringList {"Original"});
    EXPECT_TRUE(find("edit-u1")) << "the chat closes the editor, not the editor itself";

    update([](MessageBubbleInputs &in) { in.editing = false; });
    EXPECT_FALSE(find("edit-u1"));
    EXPECT_TRUE(find("user-bubble-u1")->isVisibleTo(bubble));

    update([](MessageBubbleInputs &in) {
        in.editing = true;
        in.editDraft = QStringLiteral("Draft after a failure");
    });
    ASSERT_TRUE(find("edit-u1"));
    EXPECT_EQ(find("edit-u1")->findChild<QPlainTextEdit *>()->toPlainText(), "Draft after a failure");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(find("edit-u1")->findChild<QPlainTextEdit *>(), &escape);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(MessageBubbleTest, GeneratedImagesOfTheFilesSitBetweenTheTextAndTheSources)
{
    Message m = answer("Here is the picture [1].");
    GeneratedFile file;
    file.id = QStringLiteral("f1");
    file.name = QStringLiteral("plot.png");
    file.mime = QStringLiteral("image/png");
    file.kind = QStringLiteral("image");
    m.files = {file};
    Source source;
    source.n = 1;
    source.site = QStringLiteral("plots.example");
    source.url = QStringLiteral("https://plots.example/");
    m.sources = {source};
    show({.message = m, .fileBytes = [](const QString &) { return VexarinSharedFuture<QByteArray>::pending(); }});
    auto *images = bubble->findChild<GeneratedImages *>();
    ASSERT_TRUE(images);
    EXPECT_EQ(images->files(), m.files);
    EXPECT_EQ(images->parentWidget(), bubble->answerColumn()) << "saved with the answer";
    auto *chips = bubble->findChild<SourceChips *>();
    ASSERT_TRUE(chips);
    EXPECT_LT(bubble->findChild<AssistantMarkdownView *>()->y(), images->y());
    EXPECT_LT(images->y(), chips->y());

    update([](MessageBubbleInputs &in) { in.message.files.clear(); });
    EXPECT_FALSE(bubble->findChild<GeneratedImages *>());
}

TEST_F(MessageBubbleTest, KeysFollowANewMessageId)
{
    show({.message = answer("Done."), .onFork = [] {}});
    update([](MessageBubbleInputs &in) { in.message.id = QStringLiteral("msg-9"); });
    EXPECT_FALSE(find("copy-reply-a1"));
    EXPECT_TRUE(find("copy-reply-msg-9"));
    EXPECT_TRUE(find("fork-msg-9")->isVisibleTo(bubble));
}

// The "+N more" choice belongs to the answer: it outlives the source row built again as the text
// grows, a new id from the service, and a bubble made again for the answer after a scroll.
TEST_F(MessageBubbleTest, ASourceRowKeepsItsExpandedStatePerAnswer)
{
    Message m = answer("Cited [1] [2] [3] [4] [5] [6] [7] [8].");
    for (int n = 1; n <= 8; ++n) {
        Source source;
        source.n = n;
        source.site = QStringLiteral("site%1.example").arg(n);
        m.sources.append(source);
    }
    show({.message = m});
    auto *toggle = find<QAbstractButton>("sources-toggle-a1");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "+2 more");
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    ASSERT_TRUE(bubble->findChild<SourceChips *>()->expanded());

    update([](MessageBubbleInputs &in) { in.message.content += QStringLiteral(" More text."); });
    EXPECT_TRUE(bubble->findChild<SourceChips *>()->expanded()) << "the row was built again";
    update([](MessageBubbleInputs &in) { in.message.id = QStringLiteral("msg-9"); });
    update([](MessageBubbleInputs &in) { in.message.content += QStringLiteral(" Again."); });
    EXPECT_TRUE(bubble->findChild<SourceChips *>()->expanded()) << "under the service's id";
    EXPECT_EQ(find<QAbstractButton>("sources-toggle-msg-9")->text(), "Show less");

    AnswerContext shared;
    shared.expandedSources = std::make_shared<QSet<QString>>();
    Message other = m;
    other.id = QStringLiteral("a2");
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "made again" : "first made");
        auto *made = new MessageBubble(shared, window.get());
        made->setInputs({.message = other, .readAloud = &readAloud});
        settle();
        auto *row = made->findChild<SourceChips *>();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->expanded(), again);
        if (!again)
            QTest::mouseClick(made->findChild<QAbstractButton *>("sources-toggle-a2"), Qt::LeftButton);
        settle();
        delete made;
    }
}

} // namespace
} // namespace lumaroq
