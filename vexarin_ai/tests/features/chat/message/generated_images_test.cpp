#include "vexarin_ai/features/chat/message/generated_image.h"
#include "vexarin_ai/features/chat/message/generated_image_viewer.h"
#include "vexarin_ai/features/chat/message/generated_images.h"

#include "vexarin_ai/tests/support/chat_controller_service_fixture.h"
#include "vexarin_ai/tests/support/chat_fakes.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "testing/async_test.h"

#include "devservice/sample_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace lumaroq::test {

namespace {

using namespace std::chrono_literals;

GeneratedFile fileOf(const char *json)
{
    return GeneratedFile::fromJson(Json::parse(json));
}

QByteArray pngOf(int width, int height)
{
    const std::string png = devservice::samplePng(width, height);
    return QByteArray(png.data(), qsizetype(png.size()));
}

// A BMP header that claims a picture of width × height at 24 bits, with no pixels after it.
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp(54, '\0');
    const auto put = [&](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bmp;
}

// File bytes that the test hands out by hand, counting the requests per id.
struct FakeFiles {
    std::map<QString, std::vector<VexarinSharedFuture<QByteArray>>> asked;

    FileBytes fileBytes()
    {
        return [this](const QString &id) {
            auto bytes = VexarinSharedFuture<QByteArray>::pending();
            asked[id].push_back(bytes);
            return bytes;
        };
    }
    size_t count(const QString &id) const
    {
        const auto it = asked.find(id);
        return it == asked.end() ? 0 : it->second.size();
    }
    const VexarinSharedFuture<QByteArray> &last(const QString &id) { return asked[id].back(); }
};

// Made on first use: the tables are read from the program's resources, which a static made before
// main cannot see yet.
const AppStrings &english()
{
    static const AppStrings strings(QStringLiteral("en"));
    return strings;
}

QWidget *noteOf(const GeneratedImage &tile)
{
    return tile.findChild<QWidget *>(QStringLiteral("image-expired-") + tile.file().id);
}

} // namespace

TEST(GeneratedImagesTest, ShowsOnlyImageFiles)
{
    struct Case { const char *why; const char *file; bool shown; };
    const Case cases[] = {
        {"kind image without a type", R"({"id":"a","kind":"image","mime":""})", true},
        {"kind image with a type that is no image", R"({"id":"b","kind":"image","mime":"text/plain"})", true},
        {"another kind with an image type", R"({"id":"c","kind":"file","mime":"image/webp"})", true},
        {"another kind and type", R"({"id":"d","kind":"file","mime":"text/csv"})", false},
        {"the kind is compared exactly", R"({"id":"e","kind":"Image","mime":"application/octet-stream"})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(isShownAsImage(fileOf(c.file)), c.shown);
    }

    FakeFiles files;
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *none = new GeneratedImages({fileOf(cases[3].file)}, files.fileBytes(), &column);
    layout->addWidget(none);
    column.show();
    EXPECT_TRUE(none->tiles().isEmpty());
    EXPECT_FALSE(none->isVisible()) << "no image: no room taken";
    EXPECT_EQ(files.asked.size(), 0u);

    none->setFiles({fileOf(cases[3].file), fileOf(cases[0].file), fileOf(cases[2].file)});
    EXPECT_TRUE(none->isVisible());
    ASSERT_EQ(none->tiles().size(), 2);
    EXPECT_EQ(none->tiles()[0]->file().id, "a") << "in the message's order";
    GeneratedImage *kept = none->tile("c");
    none->setFiles({fileOf(cases[2].file)});
    EXPECT_EQ(none->tile("c"), kept) << "a file that stays keeps its tile";
    EXPECT_EQ(files.count("c"), 1u) << "and its load";
}

TEST(GeneratedImageTest, TileStates)
{
    FakeFiles files;
    const QByteArray png = pngOf(64, 40);

    // Expired before loading: the note, and nothing asked of the service.
    GeneratedImage expired(fileOf(R"({"id":"x","kind":"image","expires_at":"2020-01-01T00:00:00Z"})"),
                           files.fileBytes(), english());
    EXPECT_EQ(expired.state(), GeneratedImage::State::expired);
    EXPECT_EQ(files.count("x"), 0u);
    ASSERT_TRUE(noteOf(expired));
    EXPECT_EQ(noteOf(expired)->accessibleName(), QStringLiteral("Image expired"));

    struct Case {
        const char *why;
        std::function<void(const VexarinSharedFuture<QByteArray> &)> settle;
        GeneratedImage::State state;
        const char *note; // none when the image shows
    };
    const Case cases[] = {
        {"the bytes are an image", [&](const auto &f) { f.complete(png); }, GeneratedImage::State::shown, nullptr},
        {"a 404 means the file is gone", [](const auto &f) { f.fail(httpFailure(404)); }, GeneratedImage::State::expired,
         "Image expired"},
        {"another status may pass", [](const auto &f) { f.fail(httpFailure(500)); }, GeneratedImage::State::failed,
         "Couldn't load the image"},
        {"offline", [](const auto &f) { f.fail(offlineFailure()); }, GeneratedImage::State::failed,
         "Couldn't load the image"},
        {"a failure of another kind",
         [](const auto &f) { f.fail(std::make_exception_ptr(std::runtime_error("boom"))); },
         GeneratedImage::State::failed, "Couldn't load the image"},
        {"bytes that are no image", [](const auto &f) { f.complete(QByteArray("not a picture")); },
         GeneratedImage::State::undecodable, "Couldn't load the image"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString id = QString::fromLatin1(c.why);
        GeneratedFile file;
        file.id = id;
        file.kind = QStringLiteral("image");
        GeneratedImage tile(file, files.fileBytes(), english());
        EXPECT_EQ(tile.state(), GeneratedImage::State::loading);
        EXPECT_EQ(tile.objectName(), QStringLiteral("image-loading-") + id);
        c.settle(files.last(id));
        ASSERT_TRUE(spinUntil([&] { return tile.state() != GeneratedImage::State::loading; }));
        EXPECT_EQ(tile.state(), c.state);
        if (c.note) {
            ASSERT_TRUE(noteOf(tile));
            EXPECT_EQ(noteOf(tile)->accessibleName(), QString::fromUtf8(c.note));
        } else {
            EXPECT_EQ(tile.objectName(), QStringLiteral("image-") + id);
            EXPECT_EQ(tile.imageSize(), QSize(64, 40)) << "one image pixel per logical pixel";
            EXPECT_FALSE(noteOf(tile));
        }
        // Only the failed note retries: a click asks again.
        const bool retries = c.state == GeneratedImage::State::failed;
        if (QWidget *note = noteOf(tile)) {
            tile.resize(400, 100);
            tile.show();
            QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(4, 4));
        }
        EXPECT_EQ(files.count(id), retries ? 2u : 1u);
    }
}

TEST(GeneratedImageTest, ARetryAfterAFailureShowsTheImage)
{
    FakeFiles files;
    GeneratedImage tile(fileOf(R"({"id":"r","name":"chart.png","kind":"image"})"), files.fileBytes(), english());
    files.last("r").fail(offlineFailure());
    ASSERT_EQ(tile.state(), GeneratedImage::State::failed);
    tile.retry();
    EXPECT_EQ(tile.state(), GeneratedImage::State::loading);
    files.last("r").complete(pngOf(10, 10));
    ASSERT_TRUE(spinUntil([&] { return tile.state() == GeneratedImage::State::shown; }));
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("chart.png"));
    EXPECT_EQ(files.count("r"), 2u);

    // The same id again starts nothing; another id loads anew.
    tile.setFile(fileOf(R"({"id":"r","name":"renamed.png","kind":"image"})"));
    EXPECT_EQ(files.count("r"), 2u);
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("renamed.png"));
    tile.setFile(fileOf(R"({"id":"s","kind":"image"})"));
    EXPECT_EQ(files.count("s"), 1u);
    EXPECT_EQ(tile.state(), GeneratedImage::State::loading);
}

TEST(GeneratedImageTest, SizesFollowTheColumn)
{
    FakeFiles files;
    GeneratedImage tile(fileOf(R"({"id":"p","kind":"image"})"), files.fileBytes(), english());
    struct Case { int width; int side; };
    for (const Case c : {Case {200, 200}, Case {319, 319}, Case {320, 320}, Case {900, 320}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(tile.heightForWidth(c.width), c.side) << "the placeholder is a square of at most 320";
    }

    files.last("p").complete(pngOf(640, 400));
    ASSERT_TRUE(spinUntil([&] { return tile.state() == GeneratedImage::State::shown; }));
    EXPECT_EQ(tile.heightForWidth(320), 200) << "scaled down to the column, aspect kept";
    EXPECT_EQ(tile.heightForWidth(1200), 400) << "never scaled up";
}

TEST(GeneratedImageTest, DecodesWithinTheAllocationLimit)
{
    EXPECT_EQ(decodeGeneratedImage(pngOf(33, 21)).size(), QSize(33, 21));
    EXPECT_TRUE(decodeGeneratedImage(bmpClaiming(20000, 20000)).isNull())
        << "a picture larger than Qt's allocation limit is refused, not allocated";
    EXPECT_TRUE(decodeGeneratedImage(QByteArray()).isNull());

    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp")) << "the image formats plugins are installed";
    QImage picture(48, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "webp").write(picture));
    EXPECT_EQ(decodeGeneratedImage(webp).size(), QSize(48, 30));
}

TEST(SuggestedImageNameTest, KeepsOnlyAPlainLastComponent)
{
    struct Case { const char *why; QString name; const char *expected; };
    const Case cases[] = {
        {"a plain name", QStringLiteral("sunrise.png"), "sunrise.png"},
        {"an empty name", QString(), "image.png"},
        {"folders are dropped, and the dot that hides a file", QStringLiteral("../../.profile"), "profile"},
        {"also with backslashes", QStringLiteral("..\\..\\startup\\run.png"), "run.png"},
        {"a name ending in a separator", QStringLiteral("pictures/"), "image.png"},
        {"dots alone name folders", QStringLiteral("a/.."), "image.png"},
        {"control characters go", QStringLiteral("line\nbreak\t.png"), "linebreak.png"},
        {"blank", QStringLiteral("   "), "image.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(suggestedImageName(c.name), QString::fromLatin1(c.expected));
    }
}

TEST(SuggestedImageNameTest, ReadsAsItIsAndEndsAsThePictureIs)
{
    const auto encoded = [](const char *format) {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(picture);
        return bytes;
    };
    const QByteArray png = encoded("png");
    const QByteArray jpeg = encoded("jpeg");
    struct Case { const char *why; QString name; QByteArray bytes; const char *expected; };
    const Case cases[] = {
        {"a right-to-left override goes and the real ending is added", QStringLiteral("holiday\u202Egnp.exe"), png,
         "holidaygnp.exe.png"},
        {"isolates and marks go", QStringLiteral("a\u2067b\u2069\u200Ec\u200F.png"), png, "abc.png"},
        {"zero-width characters and the byte order mark go", QStringLiteral("\uFEFFpic\u200B\u200D\u2060.png"), png,
         "pic.png"},
        {"line separators go", QStringLiteral("one\u2028two.png"), png, "onetwo.png"},
        {"a format character above the basic plane goes", QStringLiteral("tag") + QString::fromUcs4(U"\U000E0041") +
         QStringLiteral(".png"), png, "tag.png"},
        {"a matching ending stays, in any case", QStringLiteral("Sunrise.PNG"), png, "Sunrise.PNG"},
        {"every ending of the format counts", QStringLiteral("photo.jpeg"), jpeg, "photo.jpeg"},
        {"a wrong ending gets the right one", QStringLiteral("photo.png"), jpeg, "photo.png.jpg"},
        {"no ending gets one", QStringLiteral("sunrise"), png, "sunrise.png"},
        {"nothing left names the picture", QStringLiteral("\u202E"), jpeg, "image.jpg"},
        {"bytes of no known format leave the name", QStringLiteral("notes.txt"), QByteArray("plain"), "notes.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(suggestedImageName(c.name, c.bytes), QString::fromLatin1(c.expected));
    }
}

TEST(SuggestedImageNameTest, SavesOnWindowsAsTheNameReads)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    struct Case { const char *why; QString name; const char *expected; };
    const Case cases[] = {
        {"a device name gets an underscore", QStringLiteral("CON.png"), "CON_.png"},
        {"in any case, with its ending added", QStringLiteral("nul"), "nul_.png"},
        {"a printer port", QStringLiteral("lpt9"), "lpt9_.png"},
        {"also before another ending", QStringLiteral("COM1.tar.png"), "COM1_.tar.png"},
        {"also with spaces that Windows drops", QStringLiteral("aux .png"), "aux_.png"},
        {"and with a superscript digit", QStringLiteral("com\u00B9.png"), "com\u00B9_.png"},
        {"leading dots go", QStringLiteral(".bashrc.png"), "bashrc.png"},
        {"a space before the ending goes", QStringLiteral("name.png .png"), "name.png.png"},
        {"and a dot", QStringLiteral("x.png..png"), "x.png.png"},
        {"a name of dots and spaces before its ending names the picture", QStringLiteral(". .png"), "image.png"},
        {"a longer name that starts like a device stays", QStringLiteral("console.png"), "console.png"},
        {"a port number past nine stays", QStringLiteral("COM10.png"), "COM10.png"},
        {"so does a device name inside a word", QStringLiteral("con-notes.png"), "con-notes.png"},
        {"and dots inside the name", QStringLiteral("v1.2.png"), "v1.2.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(suggestedImageName(c.name, png), QString::fromUtf8(c.expected));
    }
}

struct GeneratedImageViewerTest : ::testing::Test {
    QWidget window;
    VexarinSnackBarHost *host = nullptr;
    GeneratedImage *tile = nullptr;
    FakeFiles files;
    decltype(saveGeneratedImage) savedSave = saveGeneratedImage;
    decltype(copyImageToClipboard) savedCopy = copyImageToClipboard;

    void SetUp() override
    {
        window.resize(900, 700);
        auto *layout = new QVBoxLayout(&window);
        tile = new GeneratedImage(fileOf(R"({"id":"v","name":"../../.profile","kind":"image"})"), files.fileBytes(),
                                  english(), &window);
        layout->addWidget(tile);
        host = new VexarinSnackBarHost(&window);
        window.show();
        files.last("v").complete(pngOf(120, 80));
        ASSERT_TRUE(spinUntil([&] { return tile->state() == GeneratedImage::State::shown; }));
    }
    void TearDown() override
    {
        saveGeneratedImage = savedSave;
        copyImageToClipboard = savedCopy;
        for (auto *dialog : window.findChildren<GeneratedImageViewer *>())
            dialog->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GeneratedImageViewer *open()
    {
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
        GeneratedImageViewer *viewer = nullptr;
        spinUntil([&] { return (viewer = window.findChild<GeneratedImageViewer *>(QStringLiteral("image-viewer"))); });
        return viewer;
    }
    void press(GeneratedImageViewer *viewer, const char *key)
    {
        auto *button = viewer->findChild<QPushButton *>(QString::fromLatin1(key));
        ASSERT_TRUE(button) << key;
        button->click();
    }
};

TEST_F(GeneratedImageViewerTest, SaveProposesAPlainNameAndTellsTheUser)
{
    QString suggested;
    QByteArray written;
    std::optional<QString> answer = QStringLiteral("/tmp/picked.png");
    saveGeneratedImage = [&](QString name, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        written = bytes;
        co_return answer;
    };
    GeneratedImageViewer *viewer = open();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->view()->accessibleName(), QStringLiteral("../../.profile"));
    press(viewer, "image-save");
    ASSERT_TRUE(spinUntil([&] { return host->isShowing(); }));
    EXPECT_EQ(suggested, QStringLiteral("profile.png"))
        << "the proposal cannot leave the dialog's folder, and ends as the picture is";
    EXPECT_EQ(written, pngOf(120, 80));
    EXPECT_EQ(host->text(), QStringLiteral("Image saved")) << "on the page behind the dialog";

    host->hideCurrent();
    answer.reset();
    press(viewer, "image-save");
    spin(50ms);
    EXPECT_FALSE(host->isShowing()) << "a cancelled dialog shows nothing";

    saveGeneratedImage = [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("disk full");
        co_return std::nullopt;
    };
    press(viewer, "image-save");
    spin(50ms);
    EXPECT_FALSE(host->isShowing()) << "a failed save shows nothing";
}

TEST_F(GeneratedImageViewerTest, CopyPutsTheBytesOnTheClipboardAndCloseCloses)
{
    QByteArray copied;
    bool fails = false;
    copyImageToClipboard = [&](QByteArray bytes) -> QCoro::Task<> {
        if (fails)
            throw std::runtime_error("no clipboard");
        copied = bytes;
        co_return;
    };
    GeneratedImageViewer *viewer = open();
    ASSERT_TRUE(viewer);
    (void)host->showSnackBar(QStringLiteral("older"));
    press(viewer, "image-copy");
    ASSERT_TRUE(spinUntil([&] { return host->text() == QStringLiteral("Copied"); }));
    EXPECT_EQ(copied, pngOf(120, 80));

    host->hideCurrent();
    fails = true;
    press(viewer, "image-copy");
    spin(50ms);
    EXPECT_FALSE(host->isShowing()) << "a failed copy shows nothing";

    QPointer<GeneratedImageViewer> closing(viewer);
    press(viewer, "image-close");
    EXPECT_TRUE(spinUntil([&] { return !closing || !closing->isOpen(); }));
}

TEST_F(GeneratedImageViewerTest, WheelZoomsWithinItsLimits)
{
    GeneratedImageViewer *viewer = open();
    ASSERT_TRUE(viewer);
    ImagePanZoomView *view = viewer->view();
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0) << "a small picture opens at its size, not enlarged";
    const QPoint centre = view->viewport()->rect().center();
    for (int i = 0; i < 40; ++i) {
        QWheelEvent in(centre, view->viewport()->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, {},
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &in);
    }
    EXPECT_NEAR(view->zoom(), ImagePanZoomView::maxZoom, 1e-9);
    for (int i = 0; i < 80; ++i) {
        QWheelEvent out(centre, view->viewport()->mapToGlobal(centre), {}, QPoint(0, -240), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &out);
    }
    EXPECT_NEAR(view->zoom(), ImagePanZoomView::minZoom, 1e-9);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag) << "a drag pans";
}

// The tiles against the stand-in, with the chat's own file cache between them and the service.
using GeneratedImagesServiceTest = ChatControllerServiceTest;

TEST_F(GeneratedImagesServiceTest, TilesOfEveryScriptedFile)
{
    ChatController &c = newChat();
    ASSERT_TRUE(await(c.send(QStringLiteral("/images"))));
    const QList<GeneratedFile> files = c.messages().last().files;
    ASSERT_EQ(files.size(), 5);
    const auto fileBytes = [&c](const QString &id) { return c.fileBytes(id); };

    GeneratedImages images(files, fileBytes);
    images.setStrings(english());
    ASSERT_EQ(images.tiles().size(), 4) << "the table is not shown";
    ASSERT_TRUE(spinUntil([&] {
        for (GeneratedImage *tile : images.tiles()) {
            if (tile->state() == GeneratedImage::State::loading)
                return false;
        }
        return true;
    }));
    const auto stateOf = [&](int i) { return images.tile(files[i].id)->state(); };
    EXPECT_EQ(stateOf(0), GeneratedImage::State::shown);
    EXPECT_EQ(images.tile(files[0].id)->imageSize(), QSize(640, 400));
    EXPECT_EQ(stateOf(1), GeneratedImage::State::expired);
    EXPECT_EQ(stateOf(2), GeneratedImage::State::expired) << "404";
    EXPECT_EQ(stateOf(3), GeneratedImage::State::undecodable);
    EXPECT_TRUE(requestsTo("GET", "/files/" + files[1].id.toStdString()).empty()) << "an expired file is not asked for";

    // Shown again (scrolled back, the bubble rebuilt): nothing is asked anew, the 404 stays.
    GeneratedImages again(files, fileBytes);
    ASSERT_TRUE(spinUntil([&] {
        return again.tile(files[0].id)->state() == GeneratedImage::State::shown
            && again.tile(files[3].id)->state() == GeneratedImage::State::undecodable;
    }));
    EXPECT_EQ(again.tile(files[2].id)->state(), GeneratedImage::State::expired);
    for (int i : {0, 2, 3})
        EXPECT_EQ(requestsTo("GET", "/files/" + files[i].id.toStdString()).size(), 1u) << i;
}

} // namespace lumaroq::test
