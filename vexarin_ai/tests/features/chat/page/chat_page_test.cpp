#include "vexarin_ai/tests/features/chat/page/chat_page_fixture.h"
#include "vexarin_ai/tests/support/hang_up_relay.h"

#include "vexarin_ai/features/chat/composer/chat_drop_target.h"
#include "vexarin_ai/features/chat/page/chat_pane.h"
#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/chat/composer/composer.h"
#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/message/generated_image.h"
#include "vexarin_ai/features/home/empty_home.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/error_text_of.h"

#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace lumaroq::test {
namespace {

TEST_F(ChatPageTest, ANewChatSendsStreamsAndEscapeStopsIt)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return body().emptyHome() != nullptr; }));
    EXPECT_FALSE(escape(field())) << "nothing streams: Escape is not the body's";
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == field(); })) << "the composer has the focus";

    pace(150);
    type(QStringLiteral("/slow Tell me a story"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return chat().streaming() && body().list()->rowCount() == 2; }));
    EXPECT_EQ(field()->toPlainText(), QString()) << "the composer is cleared";
    EXPECT_FALSE(body().emptyHome()) << "the first message replaces the empty home";
    ASSERT_TRUE(spinUntil([&] { return !chat().messages().last().content.isEmpty(); }));

    EXPECT_TRUE(escape(field()));
    EXPECT_FALSE(chat().streaming());
    const QString stopped = chat().messages().last().content;
    spin(std::chrono::milliseconds(400));
    EXPECT_EQ(chat().messages().last().content, stopped) << "nothing more of the stopped turn arrives";
    EXPECT_FALSE(escape(field()));
}

TEST_F(ChatPageTest, UpdatesAreGatheredIntoOneRefreshAFrame)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    // Let the load's own refreshes settle first: on a loaded machine they can run late.
    for (int settled = -1; settled != body().refreshes();) {
        settled = body().refreshes();
        spin(std::chrono::milliseconds(ChatBody::frameMs * 3));
    }
    // A burst of changes within one frame rebuilds once.
    const int before = body().refreshes();
    for (int i = 0; i < 50; ++i)
        emit chat().changed();
    EXPECT_EQ(body().refreshes(), before) << "nothing is rebuilt inside the burst";
    ASSERT_TRUE(spinUntil([&] { return body().refreshes() > before; }));
    spin(std::chrono::milliseconds(ChatBody::frameMs * 4));
    EXPECT_EQ(body().refreshes(), before + 1);
}

TEST_F(ChatPageTest, ScrolledUpTheListStaysAndTheJumpButtonBringsItToTheEnd)
{
    open(conversationOf(40));
    ChatMessageList *list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = body().list()) && list->rowCount() == 40 && list->atEnd(); }));
    ASSERT_TRUE(settleEvents()) << "the bubbles' heights are known";
    EXPECT_TRUE(list->atEnd()) << "an opened conversation shows its end";
    EXPECT_FALSE(body().showJump());

    // A new message (the count grows) always goes to the end, even from up the list.
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() - 300);
    ASSERT_TRUE(spinUntil([&] { return body().showJump(); }));
    pace(120);
    type(QStringLiteral("/slow A long answer, please"));
    body().send();
    ASSERT_TRUE(spinUntil([&] { return list->rowCount() == 42 && list->atEnd(); }));
    // A scroll of the user's at once after that jump is theirs: the jump's follow-ups in the next frames
    // do not undo it.
    bar->setValue(bar->maximum() - 300);
    const int scrolled = bar->value();
    spin(std::chrono::milliseconds(ChatBody::frameMs * 4));
    EXPECT_EQ(bar->value(), scrolled);

    // While the answer grows, a list scrolled up by more than 80 stays where it is.
    ASSERT_TRUE(spinUntil([&] { return !chat().messages().last().content.isEmpty(); }));
    bar->setValue(bar->maximum() - 200);
    const int kept = bar->value();
    const int length = int(chat().messages().last().content.size());
    ASSERT_TRUE(spinUntil([&] { return chat().messages().last().content.size() > length + 10; }));
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(bar->value(), kept);
    auto *jump = find<QAbstractButton>(QStringLiteral("scroll-to-bottom"));
    ASSERT_TRUE(jump);
    EXPECT_TRUE(jump->isVisible());
    EXPECT_EQ(jump->toolTip(), QStringLiteral("Scroll to bottom"));

    QTest::mouseClick(jump, Qt::LeftButton);
    EXPECT_TRUE(list->animating());
    ASSERT_TRUE(spinUntil([&] { return !list->animating(); }));
    EXPECT_GE(bar->value(), bar->maximum() - 80);
    ASSERT_TRUE(spinUntil([&] { return !jump->isVisible(); }));

    // Near the end (within 80) the growing answer is followed.
    ASSERT_TRUE(spinUntil([&] { return !chat().streaming(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(list->atEnd());
}

TEST_F(ChatPageTest, RefusalsShowTheirNoticesAndPutTheTextBack)
{
    struct Case { const char *text; const char *notice; const char *shown; };
    const Case cases[] = {
        {"/balance Draft a reply", "balance-too-low", "Your Lumaroq balance is too low."},
        {"/free-limit Draft a reply", "free-limit", "This month's free allowance is used up."},
    };
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        type(QString::fromUtf8(c.text));
        body().send();
        QLabel *notice = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (notice = find<QLabel>(QString::fromUtf8(c.notice))) && notice->isVisible(); }));
        EXPECT_EQ(notice->text(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(spinUntil([&] { return field()->toPlainText() == QString::fromUtf8(c.text); }))
            << "the text is back in the composer";
        EXPECT_EQ(notice->parentWidget(), find(QStringLiteral("chat-notices")));
    }
}

QByteArray png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ChatPageTest, AnImageForAModelWithoutVisionPutsTheTextBackAndOpensThePicker)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    await([](VexarinSharedFuture<void> loading) -> QCoro::Task<> { co_await loading; }(models->ensureLoaded()));
    chat().selectModel(QStringLiteral("nord-text"));
    await(chat().attach(QStringLiteral("photo.png"), png()));
    ASSERT_TRUE(spinUntil([&] { return !chat().uploading(); }));
    type(QStringLiteral("What is in this picture?"));
    body().send();

    VexarinSheet *sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (auto *candidate : window->findChildren<VexarinSheet *>(QStringLiteral("model-picker-sheet"))) {
            if (candidate->isOpen())
                sheet = candidate;
        }
        return sheet != nullptr;
    }));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("What is in this picture?"));
    auto *note = sheet->findChild<QLabel *>(QStringLiteral("model-picker-note"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), errorTextOf(view().l10n, chat().error()));
    EXPECT_TRUE(chat().modelNoVision());

    // Picking a model that reads images makes it the chat's.
    auto *row = sheet->findChild<QWidget *>(QStringLiteral("model-vx-fast"));
    ASSERT_TRUE(row) << "the catalogue's models are offered";
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return chat().modelId() == QStringLiteral("vx-fast"); }));
}

TEST_F(ChatPageTest, PickingAnotherModelAfterAVisionRefusalTakesItsNoticeAway)
{
    open();
    await([](VexarinSharedFuture<void> loading) -> QCoro::Task<> { co_await loading; }(models->ensureLoaded()));
    chat().selectModel(QStringLiteral("nord-text"));
    await(chat().attach(QStringLiteral("photo.png"), png()));
    type(QStringLiteral("What is in this picture?"));
    body().send();

    VexarinSheet *sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (auto *candidate : window->findChildren<VexarinSheet *>(QStringLiteral("model-picker-sheet"))) {
            if (candidate->isOpen())
                sheet = candidate;
        }
        return sheet != nullptr;
    }));
    QWidget *notices = find(QStringLiteral("chat-notices"));
    ASSERT_TRUE(spinUntil([&] { return notices->isVisible(); }));
    auto *notice = find<QLabel>(QStringLiteral("chat-error-notice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("This model cannot read images."));

    auto *row = sheet->findChild<QWidget *>(QStringLiteral("model-vx-fast"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return chat().modelId() == QStringLiteral("vx-fast"); }));
    EXPECT_TRUE(spinUntil([&] { return !notices->isVisible(); })) << "the refusal was about the model given up";
    EXPECT_FALSE(chat().error());

    // The same model picked again keeps the warning: it still cannot read the picture.
    chat().selectModel(QStringLiteral("nord-text"));
    type(QStringLiteral("And now?"));
    body().send();
    ASSERT_TRUE(spinUntil([&] { return chat().modelNoVision(); }));
    chat().selectModel(QStringLiteral("nord-text"));
    EXPECT_TRUE(chat().modelNoVision());
}

// After a model or a picture is chosen the user types the message: the keys go to the field, where a space on the
// button used would have opened the picker again and the next key chosen another model.
TEST_F(ChatPageTest, AfterAModelOrAPictureIsChosenTheTypingGoesToTheField)
{
    const auto sheets = [&] { return window->findChildren<VexarinSheet *>(QStringLiteral("model-picker-sheet")); };
    const auto noSheetOpen = [&] {
        const auto all = sheets();
        return std::none_of(all.begin(), all.end(), [](VexarinSheet *sheet) { return sheet->isOpen(); });
    };
    {
        SCOPED_TRACE("a model picked");
        open();
        await([](VexarinSharedFuture<void> loading) -> QCoro::Task<> { co_await loading; }(models->ensureLoaded()));
        auto *modelButton = find<QAbstractButton>(QStringLiteral("model-picker"));
        ASSERT_TRUE(modelButton);
        QTest::mouseClick(modelButton, Qt::LeftButton);
        VexarinSheet *sheet = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            for (auto *candidate : sheets()) {
                if (candidate->isOpen())
                    sheet = candidate;
            }
            return sheet != nullptr;
        }));
        QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("model-vx-fast")), Qt::LeftButton);
        // The sheet is a window of its own: the keys go to the chat's window once that is active again.
        ASSERT_TRUE(spinUntil([&] {
            return chat().modelId() == QStringLiteral("vx-fast") && !sheet->isVisible()
                && QApplication::activeWindow() == window.get();
        }));
        EXPECT_EQ(QApplication::focusWidget(), field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a b"));
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("a b"));
        EXPECT_TRUE(noSheetOpen());
        EXPECT_EQ(chat().modelId(), QStringLiteral("vx-fast"));
    }
    {
        SCOPED_TRACE("a picture picked");
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("photo.png"));
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png());
        out.close();
        const auto picker = pickImageFiles;
        pickImageFiles = [&](QWidget *) { return QStringList {picture}; };
        const auto restore = qScopeGuard([&] { pickImageFiles = picker; });

        open();
        auto *attach = find<QAbstractButton>(QStringLiteral("attach"));
        ASSERT_TRUE(attach);
        attach->setFocus(Qt::MouseFocusReason); // as the click that opens the dialog leaves it
        attach->click();
        ASSERT_TRUE(spinUntil([&] { return chat().attachments().size() == 1; }));
        EXPECT_EQ(QApplication::focusWidget(), field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a b"));
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("a b"));
        EXPECT_TRUE(noSheetOpen());
    }
}

TEST_F(ChatPageTest, UndoMergesTheUndoneTextIntoTheComposer)
{
    struct Case { const char *why; const char *draft; const char *expected; };
    const Case cases[] = {
        {"an empty composer takes the undone text alone", "  \n", "Question 1"},
        {"a draft follows the undone text after a blank line", "my draft", "Question 1\n\nmy draft"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        open(conversationOf(2));
        ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
        type(QString::fromUtf8(c.draft));
        await(body().undo());
        EXPECT_EQ(field()->toPlainText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(field()->textCursor().position(), field()->toPlainText().size()) << "the caret goes to the end";
        EXPECT_TRUE(spinUntil([&] { return QApplication::focusWidget() == field(); })) << "the composer has the focus";
        ASSERT_TRUE(spinUntil([&] { return body().emptyHome() != nullptr; })) << "nothing is left: the empty home";
    }
}

TEST_F(ChatPageTest, AForkOpensTheNewConversationAndTheInitialTextIsSentOnce)
{
    pace(1);
    open(std::nullopt, QStringLiteral("Hello there"));
    ASSERT_TRUE(spinUntil([&] { return chat().messages().size() == 2 && !chat().busy(); }));
    EXPECT_EQ(requestsTo("POST", "/messages").size(), 1u);
    EXPECT_EQ(chat().messages().first().content, QStringLiteral("Hello there"));
    const QString first = page->id().value_or(QString());
    ASSERT_TRUE(chat().conversationId());

    // The page switches to the fork with a fresh controller; the initial text is not sent again.
    QPointer<ChatController> old(&chat());
    await(body().fork(chat().messages().last()));
    ASSERT_TRUE(spinUntil([&] { return page->controller() != old.data() && page->id() && *page->id() != first; }));
    EXPECT_EQ(libraryRefreshes, 1) << "the library is reloaded for the new conversation";
    ASSERT_TRUE(spinUntil([&] { return chat().messages().size() == 2; }));
    spin(std::chrono::milliseconds(200));
    EXPECT_EQ(requestsTo("POST", "/messages").size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return !old; })) << "the old controller goes";
}

TEST_F(ChatPageTest, AFailedForkShowsItsTextInASnackBar)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    Message unknown = chat().messages().last();
    unknown.id = QStringLiteral("m-404");
    await(body().fork(unknown));
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_FALSE(snacks->text().isEmpty());
    EXPECT_EQ(libraryRefreshes, 0);
}

TEST_F(ChatPageTest, AFailedLoadShowsTheErrorAndRetryLoadsAgain)
{
    open(QStringLiteral("999"));
    ErrorRetry *retry = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (retry = window->findChild<ErrorRetry *>()) != nullptr; }));
    EXPECT_FALSE(find(QStringLiteral("composer-input"))->isVisible()) << "only the error and its retry";
    {
        std::lock_guard guard(service.stateMutex());
        store->conversations.push_back({{"id", 999}, {"title", "Back"}, {"project_id", nullptr}, {"model", "auto"},
                                        {"pinned", false}, {"archived", false}, {"last_message_at", nullptr},
                                        {"messages", Json::array({{{"id", "m-1"}, {"role", "user"}, {"content", "Hi"}}})}});
    }
    QTest::mouseClick(retry->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 1 && body().list()->isVisible(); }));
    EXPECT_FALSE(window->findChild<ErrorRetry *>() && window->findChild<ErrorRetry *>()->isVisible());
}

TEST_F(ChatPageTest, TheRunningTurnsStatusShowsUntilItsTextComes)
{
    pace(300);
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    type(QStringLiteral("/slow Go on"));
    body().send();
    ASSERT_TRUE(spinUntil([&] { return chat().streaming() && body().list()->rowCount() == 4; }));
    const QString answer = chat().messages().last().id;
    const auto statusOf = [&]() -> QWidget * {
        body().flush();
        MessageBubble *bubble = body().list()->bubble(chat().messages().last().id);
        return bubble ? bubble->inputs().status.data() : nullptr;
    };
    if (chat().messages().last().content.isEmpty()) {
        EXPECT_TRUE(statusOf()) << "a live working line while no text has come";
    }
    ASSERT_TRUE(spinUntil([&] { return !chat().messages().last().content.isEmpty(); }));
    EXPECT_FALSE(statusOf()) << "the streaming text speaks for itself";
    chat().stop();

    // A turn that goes on as a task keeps its live line, then shows the finished one.
    pace(5);
    type(QStringLiteral("/task Do the work"));
    body().send();
    ASSERT_TRUE(spinUntil([&] { return chat().poller() != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return statusOf() != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return !chat().busy(); }, std::chrono::seconds(20)));
    body().flush();
    const QString done = chat().messages().last().id;
    ASSERT_TRUE(chat().turnRecord(done));
    ASSERT_TRUE(statusOf()) << "the finished line of the task's record";
    Q_UNUSED(answer);
}

TEST_F(ChatPageTest, LeavingAConversationStopsReadingItsAnswerAsAQueuedStep)
{
    open(conversationOf(2));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2; }));
    reader->toggle(QStringLiteral("m-2"), QStringLiteral("An answer of one line."));
    ASSERT_TRUE(reader->isSpeaking(QStringLiteral("m-2")));
    const int stops = speakerPtr->stops;

    page->opener().open(conversationOf(2));
    EXPECT_TRUE(reader->isSpeaking(QStringLiteral("m-2"))) << "not while the page rebuilds";
    ASSERT_TRUE(spinUntil([&] { return !reader->speakingId(); }));
    EXPECT_GT(speakerPtr->stops, stops);

    // Reading an answer of another chat is left alone.
    reader->toggle(QStringLiteral("elsewhere"), QStringLiteral("Other text."));
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(settleEvents()) << "a stop the body queued has run";
    EXPECT_TRUE(reader->isSpeaking(QStringLiteral("elsewhere")));
}

TEST_F(ChatPageTest, TheListCopiesOneSelectionAcrossMessages)
{
    open(conversationOf(4));
    ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 4; }));
    ChatMessageList *list = body().list();
    EXPECT_TRUE(list->selectedIds().isEmpty());
    list->selectAll();
    EXPECT_EQ(list->selectedIds(), (QStringList {"m-1", "m-2", "m-3", "m-4"}));
    EXPECT_EQ(list->selectedText(),
              QStringLiteral("Question 1\n\nAn answer of one line.\n\nQuestion 2\n\nAn answer of one line."));
    list->copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list->selectedText());
    list->clearSelection();
    EXPECT_TRUE(list->selectedIds().isEmpty());
}

// The middle of the character at a position of a text, in the coordinates of the text's widget.
QPoint pointOf(SelectableText *text, int position)
{
    const QTextDocument &document = text->textDocument();
    const QTextBlock block = document.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF blockRect = document.documentLayout()->blockBoundingRect(block);
    const qreal x = (line.cursorToX(position - block.position()) + line.cursorToX(position - block.position() + 1)) / 2;
    return (text->textOrigin() + blockRect.topLeft() + QPointF(x, line.y() + line.height() / 2)).toPoint();
}

// The pointer moving over a widget with the left button held, as a drag sends it.
void dragOver(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

SelectableText *userTextOf(QWidget *window, const QString &id)
{
    return dynamic_cast<SelectableText *>(window->findChild<QWidget *>(QStringLiteral("user-bubble-") + id));
}

QList<MarkdownTextView *> answerTextsOf(ChatMessageList *list, const QString &id)
{
    MessageBubble *bubble = list->bubble(id);
    return bubble ? bubble->findChildren<MarkdownTextView *>() : QList<MarkdownTextView *>();
}

TEST_F(ChatPageTest, ADragSelectsTextAcrossMessagesAndItsBlocks)
{
    open(conversationOf(4, "First paragraph of the answer.\n\nSecond paragraph here."));
    ChatMessageList *list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = body().list()) && list->rowCount() == 4 && list->bubble(QStringLiteral("m-3")); }));
    ASSERT_TRUE(settleEvents()) << "the texts are laid out where the pointer goes";
    SelectableText *question = userTextOf(window.get(), QStringLiteral("m-1"));
    const QList<MarkdownTextView *> answer = answerTextsOf(list, QStringLiteral("m-2"));
    ASSERT_TRUE(question);
    ASSERT_EQ(answer.size(), 2);
    MarkdownTextView *second = answer[1]->y() > answer[0]->y() ? answer[1] : answer[0];
    MarkdownTextView *first = second == answer[1] ? answer[0] : answer[1];

    // From "Question |1" to "Second| paragraph", through the whole first paragraph.
    QTest::mousePress(question->textWidget(), Qt::LeftButton, Qt::NoModifier, pointOf(question, 9));
    dragOver(first, pointOf(first, 3));
    dragOver(second, pointOf(second, 6));
    QTest::mouseRelease(second, Qt::LeftButton, Qt::NoModifier, pointOf(second, 6));
    EXPECT_EQ(list->selectedIds(), (QStringList {"m-1", "m-2"}));
    EXPECT_EQ(list->selectedText(), QStringLiteral("1\n\nFirst paragraph of the answer.\n\nSecond"));
    EXPECT_EQ(std::pair(question->selectedFrom(), question->selectedTo()), std::pair(9, 10)) << "each text paints its part";
    EXPECT_EQ(std::pair(first->selectedFrom(), first->selectedTo()), std::pair(0, first->textLength()));
    EXPECT_EQ(std::pair(second->selectedFrom(), second->selectedTo()), std::pair(0, 6));
    EXPECT_TRUE(openedLinks.isEmpty());

    // Ctrl+C copies it; so does Copy in the list's menu.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\n\nFirst paragraph of the answer.\n\nSecond"));

    // Shift+click moves the far end, here into the next question.
    SelectableText *next = userTextOf(window.get(), QStringLiteral("m-3"));
    ASSERT_TRUE(next);
    QTest::mouseClick(next->textWidget(), Qt::LeftButton, Qt::ShiftModifier, pointOf(next, 4));
    EXPECT_EQ(list->selectedText(),
              QStringLiteral("1\n\nFirst paragraph of the answer.\n\nSecond paragraph here.\n\nQues"));

    // A click without a drag ends the selection; a double click selects a word.
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, pointOf(first, 2));
    EXPECT_TRUE(list->selectedIds().isEmpty());
    EXPECT_EQ(question->selectedTo(), 0) << "nothing is painted any more";
    QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, pointOf(second, 9));
    EXPECT_EQ(list->selectedText(), QStringLiteral("paragraph"));
}

TEST_F(ChatPageTest, ALinkInTheListOpensOnAClickAndADragFromItSelects)
{
    open(conversationOf(2, "See [the site](https://example.org/) for more."));
    ChatMessageList *list = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (list = body().list()) && list->bubble(QStringLiteral("m-2")); }));
    ASSERT_TRUE(settleEvents()) << "the text is laid out where the pointer goes";
    const QList<MarkdownTextView *> texts = answerTextsOf(list, QStringLiteral("m-2"));
    ASSERT_EQ(texts.size(), 1);
    MarkdownTextView *text = texts[0];
    const QPoint onLink = pointOf(text, 6);
    ASSERT_FALSE(text->anchorAt(onLink).isEmpty());

    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, onLink);
    ASSERT_TRUE(spinUntil([&] { return !openedLinks.isEmpty(); }));
    EXPECT_EQ(openedLinks.first(), QUrl(QStringLiteral("https://example.org/")));
    EXPECT_TRUE(list->selectedIds().isEmpty());

    openedLinks.clear();
    QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, onLink);
    dragOver(text, pointOf(text, 16));
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, pointOf(text, 16));
    EXPECT_EQ(list->selectedText(), QStringLiteral("e site for"));
    ASSERT_TRUE(settleEvents()) << "whatever the release set off has run";
    EXPECT_TRUE(openedLinks.isEmpty()) << "a drag is not a click";
}

TEST_F(ChatPageTest, ThePaneShowsTheControllersTitle)
{
    window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    ChatController &controller = newChat(conversationOf(2));
    auto *pane = new ChatPane(controller, {}, view(), nullptr, window.get());
    column->addWidget(pane);
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(spinUntil([&] { return controller.title() == QStringLiteral("Long"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->titleBar()->title(), QStringLiteral("Long"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("chat-title"));
    ASSERT_TRUE(label);
    EXPECT_EQ(pane->titleBar()->height(), 48);
    EXPECT_FALSE(window->findChild<ChatDropTarget *>()) << "the shell's drop target covers the pane";
    pane->titleBar()->setTitle(QString(300, QLatin1Char('x')));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << "a long title is cut with an ellipsis";
}

// A send whose connection the service closed after reading it, without a word of answer, goes out
// once: the service holds one such message, the text is back in the composer and the next send goes
// through. On the connection the conversation's load left open; on one of its own, started while a
// read holds the open one; and for a new chat on a client that holds no connection yet.
TEST_F(ChatPageTest, ASendWhoseConnectionClosedBeforeItsAnswerGoesOutOnceAndTheTextComesBack)
{
    enum Road { afterTheLoad, besideARead, newChat };
    struct Case { const char *why; Road road; };
    const Case cases[] = {
        {"on the connection the load left open", afterTheLoad},
        {"on a connection of its own beside a read", besideARead},
        {"a new chat on a client without connections", newChat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HangUpRelay relay(quint16(service.port()));
        ASSERT_TRUE(relay.listening());
        QNetworkAccessManager fresh;
        client.emplace(relay.baseUrl() + QStringLiteral("/api"), session, httpTransport(fresh));
        api.emplace(*client, fresh, gate);

        QString id;
        if (c.road == newChat) {
            {
                std::lock_guard guard(service.stateMutex());
                id = QString::number(store->nextId);
            }
            open();
            ASSERT_TRUE(spinUntil([&] { return body().emptyHome() != nullptr; }));
        } else {
            id = conversationOf(2);
            open(id);
            ASSERT_TRUE(spinUntil([&] { return body().list()->rowCount() == 2 && !chat().busy(); }));
        }
        const std::string path = "/api/assistant/conversations/" + id.toStdString() + "/messages";
        relay.hangUpOn("POST " + QByteArray::fromStdString(path));
        const int openedBefore = relay.accepted();

        std::optional<QCoro::Task<ConversationPage>> read;
        std::unique_lock held(service.stateMutex(), std::defer_lock);
        if (c.road == besideARead) {
            // The stand-in answers under its state lock: held, the read stays open on the kept connection.
            held.lock();
            read.emplace(api->conversations());
            ASSERT_TRUE(spinUntil([&] {
                return std::any_of(relay.requests().begin(), relay.requests().end(),
                                   [](const QByteArray &line) { return line.startsWith("GET /api/assistant/conversations"); });
            }));
        }
        type(QStringLiteral("Hello there"));
        body().send();
        if (held) {
            ASSERT_TRUE(spinUntil([&] { return relay.requests().contains("POST " + QByteArray::fromStdString(path)); }));
            held.unlock();
        }
        ASSERT_TRUE(spinUntil([&] { return relay.hangUps() == 1; }));
        ASSERT_TRUE(spinUntil([&] { return field()->toPlainText() == QStringLiteral("Hello there") && !chat().busy(); }))
            << "the text is back in the composer";
        if (read) {
            EXPECT_NO_THROW(await(std::move(*read)));
        }
        const qsizetype at = relay.requests().indexOf("POST " + QByteArray::fromStdString(path));
        if (c.road == afterTheLoad) {
            EXPECT_LE(relay.connections()[at], openedBefore) << "the send rode the connection the load opened";
        }
        if (c.road == besideARead) {
            EXPECT_GT(relay.connections()[at], openedBefore) << "the send opened a connection of its own";
        }

        type(QStringLiteral("And again"));
        body().send();
        ASSERT_TRUE(spinUntil([&] {
            return !chat().busy() && !chat().messages().isEmpty()
                && chat().messages().last().status == MessageStatus::complete
                && !chat().messages().last().content.isEmpty() && field()->toPlainText().isEmpty();
        }, std::chrono::seconds(20))) << "the next send goes through";

        // A second sending of the first would have reached the service before its failure came back.
        const auto sent = requestsTo("POST", path);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_NE(sent[0].body.find("Hello there"), std::string::npos);
        EXPECT_NE(sent[1].body.find("And again"), std::string::npos);
        EXPECT_EQ(relay.hangUps(), 1);
    }
    window.reset();
}

// Paragraphs of an answer, numbered from `from`, each a line and a gap in the list.
std::string paragraphs(int from, int count)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += "Paragraph " + std::to_string(i) + " of a long answer.\n\n";
    return text;
}

// An answer whose stream sends `before`, stalls until the hold is released, then sends `after` in one
// write (as what piled up in a stalled connection comes at once) and ends as the stand-in's answers do.
devservice::ScriptedResponse stalledAnswer(const std::string &before, const std::string &after,
                                           std::shared_ptr<devservice::AnswerHold> hold)
{
    const Json receipt = {{"steps", 1}, {"tier", "standard"}, {"amount_eur", 0.0021}, {"api_price_eur", 0.0042},
                          {"funded", {{"balance", 0.0021}}}, {"saved_pct", 50}, {"free_retry", false},
                          {"tools_unavailable", false}};
    const Json message = {{"id", "msg-stalled"}, {"role", "assistant"}, {"content", before + after},
                          {"status", "complete"}, {"task_id", "task-stalled"}, {"receipt", receipt}};
    std::vector<devservice::Piece> pieces;
    pieces.push_back({devservice::sseEvent("task", Json {{"task_id", "task-stalled"}, {"message_id", "msg-stalled"}}.dump())});
    pieces.push_back({devservice::sseEvent("delta", Json {{"text", before}}.dump())});
    std::string rest;
    for (size_t at = 0; at < after.size(); at += 40)
        rest += devservice::sseEvent("delta", Json {{"text", after.substr(at, 40)}}.dump());
    pieces.push_back({rest, std::chrono::milliseconds(0), std::move(hold)});
    pieces.push_back({devservice::sseEvent("receipt", receipt.dump())});
    pieces.push_back({devservice::sseEvent("message", Json {{"message", message}}.dump())});
    pieces.push_back({devservice::sseEvent("done", "{}")});
    return devservice::ScriptedResponse::stream(std::move(pieces));
}

TEST_F(ChatPageTest, ANewChatsFirstAnswerIsFollowedToItsEndUnlessTheUserScrolledAway)
{
    enum class Answer { usual, pictures, stalled };
    struct Case {
        const char *why;
        Answer answer;
        int before;      // paragraphs of a stalled answer before its stall
        int scrolledUp;  // how far the user scrolls up from the end during the stall
    };
    const Case cases[] = {
        {"the usual answer, with its table, code, formula and source", Answer::usual, 0, 0},
        {"pictures that arrive after the answer's text", Answer::pictures, 0, 0},
        {"a stream that stalls in the first screen and resumes with the rest at once", Answer::stalled, 2, 0},
        {"a list scrolled up by less than the slack during a stall still follows", Answer::stalled, 30, 40},
        {"a list the user scrolled away from during a stall stays", Answer::stalled, 30, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QString id;
        {
            std::lock_guard guard(service.stateMutex());
            id = QString::number(store->nextId);
        }
        open();
        ASSERT_TRUE(spinUntil([&] { return body().emptyHome() != nullptr; }));
        auto hold = std::make_shared<devservice::AnswerHold>();
        const std::string before = paragraphs(1, c.before), after = paragraphs(c.before + 1, 40);
        if (c.answer == Answer::stalled)
            service.queue("POST", "/api/assistant/conversations/" + id.toStdString() + "/messages",
                          stalledAnswer(before, after, hold));
        type(c.answer == Answer::pictures ? QStringLiteral("/images Draw me something") : QStringLiteral("Tell me"));
        body().send();

        ChatMessageList *list = body().list();
        QScrollBar *bar = list->verticalScrollBar();
        int kept = -1;
        if (c.answer == Answer::stalled) {
            // The stall as the list shows it: the answer's bubble holds what came before it.
            ASSERT_TRUE(spinUntil([&] {
                MessageBubble *answer = list->bubble(QStringLiteral("msg-stalled"));
                return answer && answer->inputs().message.content == QString::fromStdString(before);
            }, std::chrono::seconds(20))) << "the stream stalls";
            ASSERT_TRUE(settleEvents());
            EXPECT_TRUE(list->atEnd());
            if (c.scrolledUp > 0) {
                ASSERT_GT(bar->maximum(), 300) << "the part before the stall passes the view";
                bar->setValue(bar->maximum() - c.scrolledUp);
                kept = bar->value();
                ASSERT_TRUE(spinUntil([&] { return body().showJump() == (c.scrolledUp > 80); }));
            }
            service.release(*hold);
        }
        // The end as the list shows it: the answer's bubble has its receipt.
        ASSERT_TRUE(spinUntil([&] {
            if (chat().busy() || chat().messages().size() != 2)
                return false;
            MessageBubble *answer = list->bubble(chat().messages().last().id);
            return answer && answer->inputs().message.receipt && answer->inputs().message.status == MessageStatus::complete;
        }, std::chrono::seconds(30))) << "the answer ends";
        if (c.answer == Answer::usual) {
            ASSERT_TRUE(spinUntil([&] {
                const QList<CodeBlock *> blocks = window->findChildren<CodeBlock *>();
                return MathCache::shared().pending() == 0 && !blocks.isEmpty()
                    && std::all_of(blocks.begin(), blocks.end(), [](CodeBlock *block) { return block->highlighted(); });
            }, std::chrono::seconds(30))) << "the code is highlighted and the formulas typeset";
        }
        if (c.answer == Answer::pictures) {
            ASSERT_TRUE(spinUntil([&] {
                const QList<GeneratedImage *> tiles = window->findChildren<GeneratedImage *>();
                return !tiles.isEmpty() && std::none_of(tiles.begin(), tiles.end(), [](GeneratedImage *tile) {
                    return tile->state() == GeneratedImage::State::loading;
                });
            }, std::chrono::seconds(20))) << "the pictures came";
        }
        ASSERT_TRUE(settleEvents());
        ASSERT_GT(bar->maximum(), 0) << "the answer passes the view";
        auto *jump = find<QAbstractButton>(QStringLiteral("scroll-to-bottom"));
        ASSERT_TRUE(jump);
        if (c.scrolledUp > 80) {
            EXPECT_EQ(bar->value(), kept) << "the list stays where the user left it";
            EXPECT_TRUE(jump->isVisible());
        } else {
            EXPECT_TRUE(list->atEnd()) << bar->value() << " of " << bar->maximum();
            EXPECT_FALSE(body().showJump());
            EXPECT_FALSE(jump->isVisible());
        }
    }
    window.reset();
}

} // namespace
} // namespace lumaroq::test
