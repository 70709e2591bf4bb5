#include "vexarin_ai/features/chat/message/save_as_image.h"

#include "vexarin_ai/features/chat/message/message_bubble.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq {
namespace {

using namespace std::chrono_literals;

class SaveAsImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = pickImageSavePath;
        pickImageSavePath = [this](QString suggested) -> QCoro::Task<std::optional<QString>> {
            suggestions << suggested;
            co_return answerWith;
        };
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        bubble = new MessageBubble(window.get());
        layout->addWidget(bubble);
        layout->addStretch(1);
        snacks = new VexarinSnackBarHost(window.get());
        Message m;
        m.id = QStringLiteral("a7");
        m.content = QStringLiteral("An answer worth keeping.\n\nWith a second paragraph.");
        bubble->setInputs({.message = m});
        window->resize(640, 480);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override { pickImageSavePath = saved; }

    void pressSave() { bubble->findChild<QToolButton *>(QStringLiteral("save-image-a7"))->click(); }

    decltype(pickImageSavePath) saved;
    QStringList suggestions;
    std::optional<QString> answerWith;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    MessageBubble *bubble = nullptr;
    VexarinSnackBarHost *snacks = nullptr;
};

TEST_F(SaveAsImageTest, PngIsAppendedUnlessThePathEndsSoInAnyCase)
{
    struct Case {
        const char *path;
        const char *expected;
    };
    const Case cases[] = {
        {"/tmp/answer", "/tmp/answer.png"},
        {"/tmp/answer.png", "/tmp/answer.png"},
        {"/tmp/ANSWER.PNG", "/tmp/ANSWER.PNG"},
        {"/tmp/answer.Png", "/tmp/answer.Png"},
        {"/tmp/answer.png.txt", "/tmp/answer.png.txt.png"},
        {"/tmp/shots.png/answer", "/tmp/shots.png/answer.png"},
        {"/tmp/answer.jpg", "/tmp/answer.jpg.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(withPngExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected));
    }
}

TEST_F(SaveAsImageTest, WritesTheAnswerColumnAtOnePixelPerLogicalPixel)
{
    const QString chosen = dir.filePath(QStringLiteral("kept"));
    answerWith = chosen;
    pressSave();
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(chosen + ".png"); }));
    EXPECT_EQ(suggestions, QStringList {"answer.png"});
    const QImage image(chosen + ".png", "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), bubble->answerColumn()->size());
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), bubble->answerColumn()->palette().color(QPalette::Window))
        << "painted on the page's background";
    EXPECT_TRUE(test::spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->text(), "Image saved");
}

TEST_F(SaveAsImageTest, ReplacesAnExistingFileNamedInAnyCase)
{
    const QString chosen = dir.filePath(QStringLiteral("Old.PNG"));
    {
        QFile old(chosen);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not an image");
    }
    answerWith = chosen;
    pressSave();
    ASSERT_TRUE(test::spinUntil([&] { return !QImage(chosen, "PNG").isNull(); }));
    EXPECT_FALSE(QFile::exists(chosen + ".png"));
}

TEST_F(SaveAsImageTest, ACancelledDialogOrAHiddenAnswerWritesNothing)
{
    answerWith = std::nullopt;
    pressSave();
    test::spin(200ms);
    EXPECT_EQ(suggestions.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(snacks->isShowing());

    answerWith = dir.filePath(QStringLiteral("never"));
    window->hide();
    (void)saveAsImage(bubble->answerColumn(), AppStrings());
    test::spin(200ms);
    EXPECT_EQ(suggestions.size(), 1) << "an answer not on screen is not even offered to the dialog";
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
} // namespace lumaroq
