#include "vexarin_ai/tests/features/chat/composer/composer_fixture.h"

#include "vexarin_ai/features/chat/composer/attach_from_disk.h"
#include "vexarin_ai/features/chat/composer/attachment_chip.h"
#include "vexarin_ai/features/chat/composer/voice_input_controller.h"

#include "vexarin_kit/ui/vexarin_key_router.h"
#include "testing/shown_text.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace lumaroq::test {

QString ComposerTest::file(const QString &name, qint64 size, bool png)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    if (png) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(&f, "PNG");
    } else {
        f.resize(size);
    }
    return path;
}

namespace {

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(ComposerTest, EnterSendsAndNeverInsertsALineBreakByItself)
{
    struct Case {
        const char *why;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool sends;
        bool lineBreak;
    };
    const Case cases[] = {
        {"Enter", Qt::NoModifier, false, true, false},
        {"Ctrl+Enter sends like Enter", Qt::ControlModifier, false, true, false},
        {"Shift+Enter breaks the line", Qt::ShiftModifier, false, false, true},
        {"Alt+Enter breaks the line", Qt::AltModifier, false, false, true},
        {"a held Enter's repeats are swallowed", Qt::NoModifier, true, false, false},
        {"the keypad's Enter", Qt::KeypadModifier, false, true, false},
    };
    make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        field->setPlainText(QStringLiteral("hello"));
        field->moveCursor(QTextCursor::End);
        sends.clear();
        const Qt::Key key = c.modifiers == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyPress(field, key, c.modifiers, -1);
        if (c.repeat) {
            QKeyEvent repeat(QEvent::KeyPress, key, c.modifiers, QString(), true);
            sends.clear();
            QCoreApplication::sendEvent(field, &repeat);
        }
        QTest::keyRelease(field, key, c.modifiers);
        EXPECT_EQ(sends.size(), c.sends ? 1 : 0);
        if (!c.repeat) {
            EXPECT_EQ(field->toPlainText(), c.lineBreak ? "hello\n" : "hello");
        }
    }
}

TEST_F(ComposerTest, EnterSendsNothingWhileTheChatCannotSendOrAnInputMethodComposes)
{
    make();
    field->setPlainText(QStringLiteral("hello"));
    (void)chat->attach(QStringLiteral("a.png"), pngBytes()); // uploading: canSend is false
    ASSERT_FALSE(chat->canSend());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sends.isEmpty());
    EXPECT_EQ(field->toPlainText(), "hello") << "no line break either";
    EXPECT_FALSE(find<QToolButton>("send")->isEnabled());

    service.uploads.back()->result.complete(Attachment {QStringLiteral("att-1")});
    ASSERT_TRUE(spinUntil([&] { return chat->canSend(); }));
    EXPECT_TRUE(find<QToolButton>("send")->isEnabled());

    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(field, &composing);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sends.isEmpty()) << "the input method commits its text first";
}

TEST_F(ComposerTest, ArrowUpInAnEmptyFieldEditsTheLastMessage)
{
    make();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(editCalls, 1);

    struct Case {
        const char *why;
        const char *text;
        Qt::KeyboardModifiers modifiers;
    };
    const Case untouched[] = {
        {"text in the field", "draft", Qt::NoModifier},
        {"Shift held", "", Qt::ShiftModifier},
        {"Control held", "", Qt::ControlModifier},
        {"Alt held", "", Qt::AltModifier},
    };
    for (const auto &c : untouched) {
        SCOPED_TRACE(c.why);
        field->setPlainText(QString::fromLatin1(c.text));
        QTest::keyClick(field, Qt::Key_Up, c.modifiers);
        EXPECT_EQ(editCalls, 1);
    }
    field->clear();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&*field, &repeat);
    EXPECT_EQ(editCalls, 1) << "a repeat is left to the field";

    keep(chat->send(QStringLiteral("hi")), &sent);
    ASSERT_TRUE(chat->busy());
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(editCalls, 1) << "not while a turn runs";
    EXPECT_TRUE(find<QToolButton>("stop")->isVisible());
    EXPECT_FALSE(find<QToolButton>("send")->isVisible());
    QTest::mouseClick(find<QToolButton>("stop"), Qt::LeftButton);
    EXPECT_TRUE(service.stream().aborted());
}

TEST_F(ComposerTest, PastesAClipboardImageFirstThenImageFilesThenText)
{
    make();
    const QString photo = file(QStringLiteral("PHOTO.PNG"), 0, true);
    const QString notes = file(QStringLiteral("notes.txt"));

    struct Case {
        const char *why;
        std::function<QMimeData *()> clipboard;
        QStringList attached; // names, in order
        const char *text;     // what the field holds afterwards
    };
    const Case cases[] = {
        {"an image and text: the image only",
         [] {
             auto *m = new QMimeData;
             m->setData(QStringLiteral("image/png"), pngBytes());
             m->setText(QStringLiteral("words"));
             return m;
         },
         {QStringLiteral("pasted-image-")}, ""},
        {"only files that are no images: the text",
         [&] {
             auto *m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(notes)});
             m->setText(QStringLiteral("words"));
             return m;
         },
         {}, "words"},
        {"an image file among them, its name's case kept",
         [&] {
             auto *m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(photo)});
             m->setText(QStringLiteral("words"));
             return m;
         },
         {QStringLiteral("PHOTO.PNG")}, ""},
        {"an image file that vanished: the text",
         [&] {
             auto *m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png")))});
             m->setText(QStringLiteral("words"));
             return m;
         },
         {}, "words"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        for (const auto &a : chat->attachments())
            chat->removeAttachment(a);
        field->clear();
        QGuiApplication::clipboard()->setMimeData(c.clipboard());
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(spinUntil([&] { return chat->attachments().size() == c.attached.size() && field->toPlainText() == c.text; }))
            << chat->attachments().size() << " " << qPrintable(field->toPlainText());
        for (int i = 0; i < c.attached.size(); ++i)
            EXPECT_TRUE(chat->attachments()[i].name.startsWith(c.attached[i])) << qPrintable(chat->attachments()[i].name);
    }
    EXPECT_EQ(pastedImageName(QTime(9, 5, 3)), "pasted-image-090503.png");
}

TEST_F(ComposerTest, DroppedFilesBecomeChipsAndRefusalsAreNotRead)
{
    make();
    const QString text = file(QStringLiteral("notes.txt"));
    const QString big = file(QStringLiteral("big.png"), 6 * 1000 * 1000);
    const QString photo = file(QStringLiteral("photo.png"), 0, true);
    test::await(attachDropped(chat.get(), {text, big, photo}));

    const QList<PendingAttachment> &all = chat->attachments();
    ASSERT_EQ(all.size(), 3);
    EXPECT_FALSE(all[0].bytes) << "a refused file's content is never read";
    EXPECT_FALSE(all[1].bytes);
    EXPECT_TRUE(all[2].bytes && !all[2].bytes->isEmpty());

    auto *refused = find<AttachmentChip>("attachment-notes.txt");
    auto *tooLarge = find<AttachmentChip>("attachment-big.png");
    auto *uploading = find<AttachmentChip>("attachment-photo.png");
    ASSERT_TRUE(refused && tooLarge && uploading);
    EXPECT_EQ(refused->errorText(), "Only images can be attached (JPG, PNG, WebP, GIF).");
    EXPECT_EQ(tooLarge->errorText(), "Images can be at most 5 MB.");
    EXPECT_FALSE(tooLarge->showsThumbnailImage());
    EXPECT_TRUE(uploading->showsRing());
    EXPECT_TRUE(uploading->showsThumbnailImage());
    EXPECT_TRUE(uploading->errorText().isEmpty());

    service.uploads.back()->result.complete(Attachment {QStringLiteral("att-9")});
    ASSERT_TRUE(spinUntil([&] { return !uploading->showsRing(); }));
    EXPECT_TRUE(uploading->errorText().isEmpty()) << "uploaded: plain";

    auto *remove = refused->findChild<QToolButton *>("attachment-remove");
    EXPECT_EQ(test::shownToolTip(remove), "Remove notes.txt");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(chat->attachments().size(), 2);
    EXPECT_FALSE(find<AttachmentChip>("attachment-notes.txt"));
}

// A picked file is read before it is judged: an image above the limit is refused with its picture.
TEST_F(ComposerTest, APickedImageAboveTheLimitShowsItsThumbnail)
{
    make();
    const QString big = file(QStringLiteral("big.png"), 0, true);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(6 * 1000 * 1000, '\0')); // after the picture's end: still decodable
    }
    const QString photo = file(QStringLiteral("photo.png"), 0, true);
    test::await(attachPicked(chat.get(), {big, photo}));
    const QList<PendingAttachment> &all = chat->attachments();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0].bytes && all[0].bytes->size() > 6 * 1000 * 1000) << "read whole";
    EXPECT_TRUE(all[0].error);
    auto *tooLarge = find<AttachmentChip>("attachment-big.png");
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->errorText(), "Images can be at most 5 MB.");
    EXPECT_TRUE(tooLarge->showsThumbnailImage());
    EXPECT_FALSE(tooLarge->showsRing());
    EXPECT_TRUE(find<AttachmentChip>("attachment-photo.png")->showsRing()) << "the next one uploads";
}

// Nobody waits for a drop: a file that cannot be read is written to the debug log.
TEST_F(ComposerTest, AFailedDropIsWrittenToTheDebugLog)
{
    make();
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("lumaroq.chat.attach.debug=true"));
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        logged.append(m);
    });
    EXPECT_NO_THROW(test::await(attachDrop(chat.get(), {folder.filePath(QStringLiteral("folder.png"))})));
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Attaching dropped files failed:")) << qPrintable(logged[0]);
    EXPECT_TRUE(chat->attachments().isEmpty());
}

TEST_F(ComposerTest, AttachingFromDiskStopsAtAFileThatCannotBeRead)
{
    make();
    const QString first = file(QStringLiteral("first.png"), 0, true);
    const QString after = file(QStringLiteral("after.png"), 0, true);
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    bool failed = false;
    try {
        test::await(attachDropped(chat.get(), {first, folder.filePath(QStringLiteral("folder.png")), after}));
    } catch (const std::runtime_error &) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "a folder under an image's name is no file";
    ASSERT_EQ(chat->attachments().size(), 1) << "the files before it stay, those after it are left";
    EXPECT_EQ(chat->attachments()[0].name, "first.png");
}

TEST_F(ComposerTest, ChipsOfANewChatAreQueuedWithoutARing)
{
    make(std::nullopt);
    (void)chat->attach(QStringLiteral("a.png"), pngBytes());
    QCoreApplication::processEvents();
    auto *chip = find<AttachmentChip>("attachment-a.png");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->attachment().queued);
    EXPECT_FALSE(chip->showsRing());
}

TEST(AttachmentChipTest, LabelsAndKeysAChipWithoutAName)
{
    const AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    PendingAttachment restored;
    restored.key = 1;
    restored.uploaded = Attachment {QStringLiteral("att-7")};
    AttachmentChip chip(l10n, restored, [] {});
    EXPECT_EQ(chip.objectName(), "attachment-att-7");
    EXPECT_EQ(chip.label(), "Attached image");
    EXPECT_EQ(test::shownToolTip(chip.findChild<QToolButton *>("attachment-remove")), "Remove Attached image");
    EXPECT_FALSE(chip.showsRing());

    PendingAttachment failed;
    failed.key = 2;
    failed.name = QStringLiteral("x.png");
    failed.bytes = QByteArrayLiteral("not an image");
    failed.error = offlineFailure();
    chip.setAttachment(failed);
    EXPECT_FALSE(chip.showsThumbnailImage()) << "undecodable bytes show a file icon";
    EXPECT_FALSE(chip.errorText().isEmpty()) << "an upload failure shows its text";
    EXPECT_FALSE(chip.showsRing());
}

TEST_F(ComposerTest, GrowsToFourLinesAndLeavesDropsToTheDropTarget)
{
    make();
    EXPECT_EQ(composer->visibleLines(), 1);
    const int oneLine = field->height();
    field->setPlainText(QStringLiteral("1\n2"));
    EXPECT_EQ(composer->visibleLines(), 2);
    field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    EXPECT_EQ(composer->visibleLines(), 4);
    EXPECT_GT(field->height(), oneLine);
    EXPECT_FALSE(field->acceptDrops());
    EXPECT_FALSE(field->viewport()->acceptDrops());
    EXPECT_EQ(field->placeholderText(), "Message Lumaroq");
}

TEST_F(ComposerTest, EscapeReachesEarlierHandlersFirstAndThenCancelsTheTake)
{
    make();
    std::vector<bool> seenActive;
    VexarinKeyRouter &router = VexarinKeyRouter::instance();
    VexarinKeyHandlerToken earlier = router.add([&](const QKeyEvent &e) {
        if (e.type() == QEvent::KeyPress && e.key() == Qt::Key_Escape)
            seenActive.push_back(VoiceInputController::active().value());
        return false;
    });
    auto *mic = find<QToolButton>("voice-mic");
    ASSERT_TRUE(mic);
    QTest::mouseClick(mic, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return composer->voice().state() == VoiceState::recording; }));
    EXPECT_TRUE(composer->escapeHandlerRegistered());
    EXPECT_TRUE(find<QWidget>("voice-recording")->isVisible());
    EXPECT_FALSE(find<QWidget>("model-picker")->isVisible());
    EXPECT_EQ(find<QLabel>("voice-elapsed")->text(), "0:00");

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(seenActive, std::vector<bool> {true}) << "the earlier handler saw the take still recording";
    ASSERT_TRUE(spinUntil([&] { return !recorders.last().fileExists; }));
    EXPECT_EQ(composer->voice().state(), VoiceState::idle);
    EXPECT_FALSE(composer->escapeHandlerRegistered());
    EXPECT_FALSE(find<QWidget>("voice-recording"));
    EXPECT_TRUE(find<QWidget>("model-picker")->isVisible());
}

TEST_F(ComposerTest, InsertsATranscriptAtTheCaretAndReportsVoiceFailures)
{
    make();
    field->setPlainText(QStringLiteral("Hello, there"));
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(5);
    field->setTextCursor(cursor);
    test::await(composer->voice().start());
    for (int i = 0; i < 5; ++i)
        composer->voice().tick();
    test::await(composer->voice().stop());
    EXPECT_EQ(field->toPlainText(), "Hello dictated, there");
    EXPECT_EQ(field->textCursor().position(), 14);

    recorders.next->permission = false;
    test::await(composer->voice().start());
    EXPECT_TRUE(snacks->isShowing());
    EXPECT_EQ(snacks->text(), "Microphone access is off. Allow it in your system settings to use voice input.");
    EXPECT_FALSE(recorders.last().fileExists);
}

// A composer under a pushed page, or in a window sent to the tray, is hidden but alive: what the
// take brings still reaches it.
TEST_F(ComposerTest, AHiddenComposerStillTakesTheTranscriptAndTheFailure)
{
    make();
    test::await(composer->voice().start());
    for (int i = 0; i < 5; ++i)
        composer->voice().tick();
    composer->hide();
    test::await(composer->voice().stop());
    EXPECT_EQ(field->toPlainText(), "dictated");

    transcribeFailure = httpFailure(503);
    composer->show();
    test::await(composer->voice().start());
    for (int i = 0; i < 5; ++i)
        composer->voice().tick();
    composer->hide();
    test::await(composer->voice().stop());
    EXPECT_TRUE(snacks->isShowing());
    EXPECT_EQ(snacks->text(), "Voice input is unavailable right now.");
}

TEST_F(ComposerTest, ReportsATranscriptionFailureByItsKind)
{
    make();
    struct Case {
        const char *why;
        std::exception_ptr failure;
        const char *snack; // none: the chat shows its own notice
    };
    const Case cases[] = {
        {"503 without a code", httpFailure(503), "Voice input is unavailable right now."},
        {"the code transcription_unavailable", httpFailure(500, "transcription_unavailable"),
         "Voice input is unavailable right now."},
        {"a failure of the recorder or the file", std::make_exception_ptr(std::runtime_error("disk")),
         "Voice input is unavailable right now."},
        {"a balance too low", httpFailure(402, "insufficient_balance"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        snacks->hideCurrent();
        transcribeFailure = c.failure;
        test::await(composer->voice().start());
        for (int i = 0; i < 5; ++i)
            composer->voice().tick();
        test::await(composer->voice().stop());
        if (c.snack) {
            EXPECT_TRUE(snacks->isShowing());
            EXPECT_EQ(snacks->text(), c.snack);
        } else {
            EXPECT_FALSE(snacks->isShowing());
            EXPECT_TRUE(chat->insufficientBalance()) << "the chat's balance notice instead";
        }
        EXPECT_EQ(composer->voice().state(), VoiceState::idle);
        EXPECT_FALSE(recorders.last().fileExists);
    }
}

} // namespace lumaroq::test
