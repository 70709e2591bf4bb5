// The chat as a new user meets it in the assembled program: a task's steps opened under its
// working line, an answer whose stream broke off, a preview without the web engine's library, a
// generated picture and an answer saved through the save dialog, and the first answer of a new chat
// followed to its end.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/message/generated_image.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/side_panel/preview_engine_loader.h"
#include "vexarin_ai/tests/support/save_dialog_answer.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

namespace lumaroq::test {
namespace {

struct ProgramChatTest : ProgramFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    }

    // Waits for the chat to be idle again: Send offered in place of Stop.
    bool idle()
    {
        return spinUntil([&] { return find(QStringLiteral("send")) && !find(QStringLiteral("stop")); }, 20s);
    }

    // Over the widget, as the pointer comes.
    void hover(QWidget *w)
    {
        const QPointF at(w->rect().center());
        QTest::mouseMove(w, at.toPoint());
        QEnterEvent enter(at, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w->parentWidget(), &enter);
    }

    // Asks the first question of the new chat the program opens with, waits for its answer to end with
    // everything that comes late (highlighted code, typeset formulas, pictures), and checks that the
    // list followed it to its end.
    void firstAnswerIsFollowed(const QString &question)
    {
        ask(question);
        QLabel *receipt = waitForReceipt();
        ASSERT_TRUE(receipt) << "the answer ends with its receipt";
        ASSERT_TRUE(idle());
        ASSERT_TRUE(spinUntil([&] {
            const QList<CodeBlock *> blocks = window->findChildren<CodeBlock *>();
            const QList<GeneratedImage *> tiles = window->findChildren<GeneratedImage *>();
            return MathCache::shared().pending() == 0
                && std::all_of(blocks.begin(), blocks.end(), [](CodeBlock *block) { return block->highlighted(); })
                && std::none_of(tiles.begin(), tiles.end(), [](GeneratedImage *tile) {
                       return tile->state() == GeneratedImage::State::loading;
                   });
        }, 30s)) << "the code is highlighted, the formulas typeset and the pictures came";
        ASSERT_TRUE(settled());

        auto *list = find<ChatMessageList>(QStringLiteral("message-list"));
        ASSERT_TRUE(list);
        const QScrollBar *bar = list->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the answer passes the window";
        EXPECT_EQ(bar->value(), bar->maximum()) << "the list is at its end";
        ASSERT_TRUE(receipt->isVisible());
        const QRect shown(receipt->mapTo(list->viewport(), QPoint(0, 0)), receipt->size());
        EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "the receipt line is in view";
        EXPECT_FALSE(find(QStringLiteral("scroll-to-bottom"))) << "no jump button";
    }
};

QRect inside(QWidget *w, QWidget *ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The libraries of the browser engine and of Qt Quick that this process has mapped.
QStringList engineLibrariesMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps to read)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n'))
        for (const char *name : {"libQt6WebEngine", "libQt6Quick", "libQt6QmlModels"})
            if (line.contains(name) && !found.contains(QString::fromLatin1(name)))
                found.append(QString::fromLatin1(name));
    return found;
}

} // namespace

TEST_F(ProgramChatTest, ATasksStepsOpenUnderItsWorkingLineWithTheirWholeRowsAndWidth)
{
    ask(QStringLiteral("/task make a table"));
    QAbstractButton *toggle = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        toggle = find<QAbstractButton>(QStringLiteral("working-toggle"));
        return toggle && toggle->accessibleName().startsWith(QStringLiteral("Worked for"));
    }, 20s)) << "the finished line of the task's turn";
    ASSERT_TRUE(idle());
    auto *label = toggle->findChild<QLabel *>();
    ASSERT_TRUE(label);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, label->geometry().center());
    QWidget *steps = waitFor(QStringLiteral("working-steps"));
    ASSERT_TRUE(steps) << "the steps opened";
    ASSERT_TRUE(settled()) << "the list measures the grown answer again";

    QWidget *answer = findPrefixed(QStringLiteral("answer-"));
    ASSERT_TRUE(answer);
    QWidget *bubble = answer->parentWidget();
    while (bubble && !bubble->inherits("lumaroq::MessageBubble"))
        bubble = bubble->parentWidget();
    ASSERT_TRUE(bubble);

    QList<QLabel *> rows;
    for (QLabel *row : steps->findChildren<QLabel *>())
        if (!row->text().isEmpty())
            rows.append(row);
    ASSERT_EQ(rows.size(), 2);
    std::sort(rows.begin(), rows.end(), [&](QLabel *a, QLabel *b) { return inside(a, bubble).y() < inside(b, bubble).y(); });
    EXPECT_EQ(rows[0]->text(), QStringLiteral("Model  \u00b7  Done  \u00b7  640 ms"));
    EXPECT_EQ(rows[1]->text(), QStringLiteral("sheets \u00b7 make_table  \u00b7  Done  \u00b7  310 ms"));
    for (QLabel *row : rows) {
        SCOPED_TRACE(row->text().toStdString());
        EXPECT_GE(row->width(), row->fontMetrics().horizontalAdvance(row->text())) << "a short row is not wrapped";
        EXPECT_GE(row->height(), row->heightForWidth(row->width())) << "a row gets the height its text needs";
    }
    EXPECT_GE(steps->width(), answer->width() * 3 / 4) << "the steps take the answer's width";
    EXPECT_LE(inside(rows[0], bubble).bottom(), inside(rows[1], bubble).top()) << "rows do not overlap";

    // Nothing under the opened steps is drawn over: the answer's text comes below them, inside the bubble.
    const QRect opened = inside(steps, bubble);
    QWidget *text = nullptr;
    for (QWidget *w : answer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->inherits("lumaroq::AssistantMarkdownView"))
            text = w;
    ASSERT_TRUE(text);
    EXPECT_LE(opened.bottom(), inside(text, bubble).top());
    EXPECT_LE(inside(text, bubble).bottom(), bubble->height()) << "the bubble grew with its steps";
}

TEST_F(ProgramChatTest, AnAnswerWhoseStreamBrokeOffIsFinalAndOffersItsActions)
{
    ask(QStringLiteral("/cut tell me"));
    ASSERT_TRUE(spinUntil([&] { return findPrefixed(QStringLiteral("answer-")) != nullptr; }, 20s));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitFor(QStringLiteral("chat-error-notice"))) << "the broken stream is reported";
    QWidget *answer = findPrefixed(QStringLiteral("answer-"));
    ASSERT_TRUE(answer);
    const QString id = answer->objectName().mid(QStringLiteral("answer-").size());
    EXPECT_FALSE(find(QStringLiteral("answer-progress"))) << "no progress once the turn is over";
    hover(answer);
    for (const QString &action : {QStringLiteral("copy-reply-"), QStringLiteral("regenerate-"), QStringLiteral("fork-")})
        EXPECT_TRUE(waitFor<QAbstractButton>(action + id)) << action.toStdString();
}

TEST_F(ProgramChatTest, APreviewWithoutTheWebEnginesLibraryOffersTheBrowserAndLoadsNoEngine)
{
    EXPECT_EQ(engineLibrariesMapped(), QStringList()) << "the program starts without the browser engine";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PreviewEngineLoader::options().path = folder.filePath(QStringLiteral("data/preview_engine"));

    ask(QStringLiteral("/preview show me"));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(click(QStringLiteral("preview-code")));
    QWidget *panelPreview = waitFor(QStringLiteral("panel-preview"));
    ASSERT_TRUE(panelPreview) << "the side panel opened on its preview";
    ASSERT_TRUE(spinUntil([&] { return panelPreview->findChild<QWidget *>(QStringLiteral("preview-unavailable")); }, 10s))
        << "the fallback shows in the panel";
    EXPECT_TRUE(waitFor(QStringLiteral("preview-unavailable-open"))) << "it offers the page in the browser";
    EXPECT_FALSE(panelPreview->findChild<QWidget *>(QStringLiteral("preview-web-view")));
    EXPECT_EQ(engineLibrariesMapped(), QStringList());
}

TEST_F(ProgramChatTest, AGeneratedPictureAndAnAnswerAreSavedWhereTheUserSaysAndThatIsConfirmed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto *snackBars = window->findChild<VexarinSnackBarHost *>();
    ASSERT_TRUE(snackBars);

    ask(QStringLiteral("/image draw a sunrise"));
    ASSERT_TRUE(idle());
    GeneratedImage *tile = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        tile = findPrefixed<GeneratedImage>(QStringLiteral("image-"));
        return tile && tile->state() == GeneratedImage::State::shown;
    }, 20s)) << "the picture shows under the answer";

    {
        SCOPED_TRACE("the viewer's Save");
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(waitFor(QStringLiteral("image-viewer")));
        ASSERT_TRUE(click(QStringLiteral("image-save")));
        const QString path = folder.filePath(QStringLiteral("sunrise.png"));
        ASSERT_TRUE(answerSaveDialog(path)) << "Save asks where";
        ASSERT_TRUE(spinUntil([&] { return !QImage(path).isNull(); }, 10s)) << "the picture is at the path";
        EXPECT_EQ(QImage(path).size(), QSize(640, 400));
        ASSERT_TRUE(spinUntil([&] { return snackBars->isShowing(); }, 10s));
        EXPECT_EQ(snackBars->text(), QStringLiteral("Image saved"));
        ASSERT_TRUE(click(QStringLiteral("image-close")));
        ASSERT_TRUE(spinUntil([&] { return !find(QStringLiteral("image-viewer")); }, 10s));
        ASSERT_TRUE(spinUntil([&] { return !snackBars->isShowing(); }, 20s)) << "the confirmation goes by itself";
    }
    {
        SCOPED_TRACE("the answer's Save as image");
        QWidget *answer = findPrefixed(QStringLiteral("answer-"));
        ASSERT_TRUE(answer);
        const QString id = answer->objectName().mid(QStringLiteral("answer-").size());
        hover(answer);
        ASSERT_TRUE(click(QStringLiteral("save-image-") + id));
        const QString path = folder.filePath(QStringLiteral("answer"));
        ASSERT_TRUE(answerSaveDialog(path)) << "Save as image asks where";
        ASSERT_TRUE(spinUntil([&] { return !QImage(path + QStringLiteral(".png")).isNull(); }, 10s))
            << "the answer is at the path, as a .png";
        EXPECT_EQ(QImage(path + QStringLiteral(".png")).size(), answer->size());
        ASSERT_TRUE(spinUntil([&] { return snackBars->isShowing(); }, 10s));
        EXPECT_EQ(snackBars->text(), QStringLiteral("Image saved"));
    }
}

TEST_F(ProgramChatTest, TheFirstAnswerOfANewChatIsFollowedToItsEnd)
{
    firstAnswerIsFollowed(QStringLiteral("Explain compound interest"));
}

TEST_F(ProgramChatTest, TheFirstAnswerOfANewChatIsFollowedWhileItsPicturesArrive)
{
    firstAnswerIsFollowed(QStringLiteral("/images Draw me something"));
}

} // namespace lumaroq::test
