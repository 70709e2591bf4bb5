#include "vexarin_ai/features/chat/page/chat_message_list.h"

#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/message/generated_image.h"
#include "vexarin_ai/tests/support/settle_events.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

// Questions of one line and answers of several paragraphs, whose real heights differ from the
// list's estimates.
QList<Message> conversation(int count)
{
    QList<Message> messages;
    for (int i = 0; i < count; ++i) {
        Message m;
        m.id = QStringLiteral("m-%1").arg(i + 1);
        m.role = i % 2 == 0 ? MessageRole::user : MessageRole::assistant;
        m.content = i % 2 == 0 ? QStringLiteral("Question %1").arg(i / 2 + 1)
                               : QStringLiteral("Answer %1.\n\n- a point\n- another point\n\nA closing line.").arg(i / 2 + 1);
        messages.append(m);
    }
    return messages;
}

class ChatMessageListTest : public ::testing::Test {
protected:
    void show(const QList<Message> &messages)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        list = new ChatMessageList(AnswerContext(), window.get());
        layout->addWidget(list);
        window->resize(800, 600);
        window->show();
        setRows(messages);
        settle();
    }

    void setRows(const QList<Message> &messages)
    {
        list->setRows(messages, [this](const Message &message) {
            asked.append(message.id);
            return MessageBubbleInputs {.message = message, .fileBytes = fileBytes};
        });
    }

    // Lets the bubbles' layout requests and deferred deletions run, and what those post in turn.
    void settle() { ASSERT_TRUE(test::settleEvents()); }

    QScrollBar *bar() const { return list->verticalScrollBar(); }

    std::unique_ptr<QWidget> window;
    ChatMessageList *list = nullptr;
    QStringList asked;
    // What the bubbles' pictures load from; none by default.
    FileBytes fileBytes;
};

// A picture much taller than the placeholder its tile shows while it loads.
QByteArray tallPicture()
{
    QImage image(300, 1200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ChatMessageListTest, OnlyTheRowsNearTheViewHaveBubblesAndARowScrolledToIsBuiltWithItsContent)
{
    show(conversation(400));
    ASSERT_EQ(list->rowCount(), 400);
    EXPECT_LT(list->bubbles().size(), 40) << "the far rows are placeholders";
    EXPECT_LT(asked.size(), 40) << "inputs are asked for only the bubbles made";
    bar()->setValue(0);
    settle();
    EXPECT_TRUE(list->bubble(QStringLiteral("m-1")));
    EXPECT_FALSE(list->bubble(QStringLiteral("m-400")));

    list->jumpToEnd();
    settle();
    MessageBubble *last = list->bubble(QStringLiteral("m-400"));
    ASSERT_TRUE(last) << "the end, once reached, is built";
    EXPECT_EQ(last->inputs().message.content, conversation(400).last().content);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->geometry().top(), list->rowTop(QStringLiteral("m-400")));
    EXPECT_TRUE(list->atEnd());
    EXPECT_FALSE(list->bubble(QStringLiteral("m-1"))) << "the far start went";
    EXPECT_LT(list->bubbles().size(), 40);

    // A change of one message reaches its bubble and asks for the inputs of the made bubbles only.
    QList<Message> changed = conversation(400);
    changed.last().content = QStringLiteral("A new text.");
    asked.clear();
    setRows(changed);
    EXPECT_EQ(list->bubble(QStringLiteral("m-400"))->inputs().message.content, QStringLiteral("A new text."));
    EXPECT_EQ(asked.size(), list->bubbles().size());
}

TEST_F(ChatMessageListTest, WhatIsSeenStaysInPlaceWhenTheHeightsAboveBecomeKnown)
{
    show(conversation(400));
    const QString target = QStringLiteral("m-201");
    const int estimated = list->rowTop(target);
    ASSERT_FALSE(list->bubble(target));

    // Scrolling to a row makes the rows around it, above it too, which replaces their estimates.
    bar()->setValue(estimated);
    settle();
    ASSERT_TRUE(list->bubble(target));
    EXPECT_NE(list->rowTop(target), estimated) << "the test needs heights that differ from the estimates";
    EXPECT_EQ(bar()->value(), list->rowTop(target)) << "the row scrolled to is still at the top of the view";
    EXPECT_EQ(list->bubble(target)->geometry().top(), list->rowTop(target));

    // Stepping upwards into rows never shown moves by the step, not by the corrections above.
    for (int step = 0; step < 30; ++step) {
        const int first = bar()->value() - 120;
        const QString &seenId = target;
        const int seenAt = list->rowTop(seenId) - first;
        bar()->setValue(first);
        settle();
        EXPECT_EQ(list->rowTop(seenId) - bar()->value(), seenAt) << "step " << step;
    }
}

TEST_F(ChatMessageListTest, ASelectionSpansRowsWithAndWithoutBubbles)
{
    show(conversation(200));
    list->jumpToEnd();
    settle();
    ASSERT_FALSE(list->bubble(QStringLiteral("m-1")));
    list->selectAll();
    EXPECT_EQ(list->selectedIds().size(), 200);
    const QString text = list->selectedText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Question 1\n\nAnswer 1.")))
        << "a row without a bubble counts whole: " << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("A closing line.")));

    // A bubble made while the selection stands paints its part of it.
    bar()->setValue(0);
    settle();
    MessageBubble *first = list->bubble(QStringLiteral("m-1"));
    ASSERT_TRUE(first);
    int painted = 0;
    for (QWidget *widget : first->findChildren<QWidget *>()) {
        if (auto *selectable = dynamic_cast<SelectableText *>(widget); selectable && selectable->textLength() > 0) {
            EXPECT_EQ(selectable->selectedFrom(), 0);
            EXPECT_EQ(selectable->selectedTo(), selectable->textLength());
            ++painted;
        }
    }
    EXPECT_GT(painted, 0);
    EXPECT_TRUE(list->selectedText().startsWith(QStringLiteral("Question 1\n\nAnswer 1.\n\na point")))
        << "a built row gives the text it shows";
}

TEST_F(ChatMessageListTest, RowsThatComeAndGoKeepTheirBubblesAndTheEnd)
{
    show(conversation(100));
    list->jumpToEnd();
    settle();
    MessageBubble *kept = list->bubble(QStringLiteral("m-99"));
    ASSERT_TRUE(kept);

    // A new exchange at the end, and the first message gone: the bubbles of the ids still there stay.
    QList<Message> next = conversation(102).mid(1);
    setRows(next);
    settle();
    EXPECT_EQ(list->rowCount(), 101);
    EXPECT_EQ(list->bubble(QStringLiteral("m-99")), kept);
    EXPECT_TRUE(list->atEnd()) << "a list kept at its end stays there as rows are added";
    ASSERT_TRUE(list->bubble(QStringLiteral("m-102")));
    EXPECT_EQ(list->rowTop(QStringLiteral("m-1")), -1);

    setRows({});
    settle();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(list->bubbles().isEmpty());
}

TEST_F(ChatMessageListTest, HomeAndEndGoToTheConversationsEndsAsPageDownPages)
{
    show(conversation(100));
    list->setFocus();
    settle();
    struct Case { const char *why; Qt::Key key; Qt::KeyboardModifiers mods; bool toEnd; };
    const Case cases[] = {
        {"End goes to the last message", Qt::Key_End, Qt::NoModifier, true},
        {"Home to the first", Qt::Key_Home, Qt::NoModifier, false},
        {"Ctrl+End as End", Qt::Key_End, Qt::ControlModifier, true},
        {"Ctrl+Home as Home", Qt::Key_Home, Qt::ControlModifier, false},
        {"the keypad's End", Qt::Key_End, Qt::KeypadModifier, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // From the other end, so that each key has to move the list.
        bar()->setValue(c.toEnd ? 0 : bar()->maximum());
        settle();
        QTest::keyClick(list, c.key, c.mods);
        settle();
        if (c.toEnd) {
            EXPECT_TRUE(list->atEnd());
            EXPECT_TRUE(list->bubble(QStringLiteral("m-100")));
        } else {
            EXPECT_EQ(bar()->value(), 0);
            EXPECT_TRUE(list->bubble(QStringLiteral("m-1")));
        }
    }
    QTest::keyClick(list, Qt::Key_Home);
    settle();
    const int top = bar()->value();
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_GT(bar()->value(), top) << "paging still belongs to the scroll area";
}

TEST_F(ChatMessageListTest, AListAtItsEndFollowsItsAnswerHoweverItGrowsUnlessTheUserScrolledAway)
{
    enum class Growth { oneBigChange, latePicture };
    struct Case {
        const char *why;
        int messages;     // before the answer; a short chat fits in the view and was never brought to its end
        bool scrolledUp;  // the user scrolled 300 up from the end first
        Growth growth;
    };
    const Case cases[] = {
        {"a new chat's answer that passes the view in one change", 0, false, Growth::oneBigChange},
        {"a new chat's answer whose picture arrives after its text", 0, false, Growth::latePicture},
        {"an answer under a long chat the user scrolled up in, growing in one change", 40, true, Growth::oneBigChange},
        {"an answer under a long chat the user scrolled up in, its picture arriving", 40, true, Growth::latePicture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto picture = VexarinSharedFuture<QByteArray>::pending();
        fileBytes = [picture](const QString &) { return picture; };
        QList<Message> messages = conversation(c.messages);
        Message question;
        question.id = QStringLiteral("q");
        question.role = MessageRole::user;
        question.content = QStringLiteral("Show me");
        Message answer;
        answer.id = QStringLiteral("a");
        answer.role = MessageRole::assistant;
        answer.content = QStringLiteral("Here is what I made.");
        if (c.growth == Growth::latePicture)
            answer.files = {GeneratedFile {.id = QStringLiteral("file-1"), .name = QStringLiteral("tall.png"),
                                           .mime = QStringLiteral("image/png"), .kind = QStringLiteral("image")}};
        messages << question << answer;
        show(messages);
        if (HasFatalFailure())
            return;
        if (c.messages > 0) {
            // Where the chat body brings a chat that grew by a message.
            list->jumpToEnd();
            settle();
        }
        ASSERT_TRUE(list->atEnd());
        if (c.scrolledUp)
            bar()->setValue(bar()->maximum() - 300);
        const int before = bar()->value();
        const int rangeBefore = bar()->maximum();

        if (c.growth == Growth::oneBigChange) {
            QStringList paragraphs;
            for (int i = 0; i < 60; ++i)
                paragraphs.append(QStringLiteral("Paragraph %1 of a long answer that came in one piece.").arg(i + 1));
            messages.last().content = paragraphs.join(QStringLiteral("\n\n"));
            setRows(messages);
        } else {
            ASSERT_TRUE(list->bubble(QStringLiteral("a")));
            auto *tile = list->bubble(QStringLiteral("a"))->findChild<GeneratedImage *>();
            ASSERT_TRUE(tile);
            ASSERT_EQ(tile->state(), GeneratedImage::State::loading);
            picture.complete(tallPicture());
            ASSERT_TRUE(test::spinUntil([&] { return tile->state() == GeneratedImage::State::shown; }));
        }
        settle();
        ASSERT_GT(bar()->maximum(), rangeBefore + 400) << "the answer grew by more than the view's slack";
        if (c.scrolledUp)
            EXPECT_EQ(bar()->value(), before) << "what the user scrolled to stays";
        else
            EXPECT_TRUE(list->atEnd()) << bar()->value() << " of " << bar()->maximum();
    }
}

} // namespace
} // namespace lumaroq
