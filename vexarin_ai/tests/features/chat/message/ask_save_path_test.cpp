#include "vexarin_ai/features/chat/message/ask_save_path.h"

#include "vexarin_ai/features/chat/message/generated_image_viewer.h"
#include "vexarin_ai/features/chat/message/save_as_image.h"
#include "vexarin_ai/tests/support/save_dialog_answer.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;
using test::answerSaveDialog;
using test::openSaveDialog;
using test::spinUntil;

// The save dialog over a window of its own; the answer is kept once it comes.
struct AskSavePathTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        if (QFileDialog *left = openSaveDialog(0ms))
            left->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ask(QCoro::Task<std::optional<QString>> asking)
    {
        [](QCoro::Task<std::optional<QString>> task, std::shared_ptr<std::optional<std::optional<QString>>> out)
            -> QCoro::Task<> { *out = co_await std::move(task); }(std::move(asking), answer);
    }
    bool answered() const { return spinUntil([&] { return answer->has_value(); }); }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<std::optional<std::optional<QString>>> answer = std::make_shared<std::optional<std::optional<QString>>>();
};

TEST_F(AskSavePathTest, TheSavesGetThePathTheUserAccepted)
{
    {
        SCOPED_TRACE("Save as image asks for a PNG");
        ask(pickImageSavePath(QStringLiteral("answer.png")));
        QFileDialog *dialog = openSaveDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nameFilters(), QStringList {QStringLiteral("PNG (*.png)")});
        EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/answer.png")))
            << dialog->selectedFiles().value(0).toStdString();
        const QString typed = dir.filePath(QStringLiteral("kept"));
        ASSERT_TRUE(answerSaveDialog(typed));
        ASSERT_TRUE(answered()) << "the accepted dialog answers";
        EXPECT_EQ(**answer, typed);
    }
    answer->reset();
    {
        SCOPED_TRACE("the viewer's Save writes the bytes where the user said");
        ask(saveGeneratedImage(QStringLiteral("image.png"), QByteArray("picture bytes")));
        QFileDialog *dialog = openSaveDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nameFilters(), QStringList {QFileDialog::tr("All Files (*)")}) << "no type filter";
        const QString typed = dir.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(answerSaveDialog(typed));
        ASSERT_TRUE(answered()) << "the accepted dialog answers";
        EXPECT_EQ(**answer, typed);
        QFile written(typed);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("picture bytes"));
    }
}

TEST_F(AskSavePathTest, ACancelledOrVanishedDialogGivesNone)
{
    ask(askSavePath(QStringLiteral("answer.png")));
    QFileDialog *dialog = openSaveDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(answered()) << "Escape cancels";
    EXPECT_FALSE(answer->value().has_value());

    answer->reset();
    ask(askSavePath(QStringLiteral("answer.png")));
    ASSERT_TRUE(openSaveDialog());
    window.reset();
    EXPECT_FALSE(answer->has_value()) << "nothing runs during the window's destruction";
    ASSERT_TRUE(answered()) << "a dialog closed with its window still answers";
    EXPECT_FALSE(answer->value().has_value());
    EXPECT_FALSE(openSaveDialog(0ms));
}

} // namespace
} // namespace lumaroq
