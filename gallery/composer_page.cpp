#include "gallery/composer_page.h"
#include "gallery/page_background.h"

#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/chat/composer/chat_drop_target.h"
#include "vexarin_ai/features/chat/composer/composer.h"
#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/features/models/model_picker.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace lumaroq {

namespace {

const AppLocalizations &english()
{
    static const AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    return l10n;
}

// The uploads the page has started, in order; the page settles some of them.
std::vector<VexarinSharedFuture<Attachment>> &uploads()
{
    static std::vector<VexarinSharedFuture<Attachment>> all;
    return all;
}

template<typename T>
QCoro::Task<T> never()
{
    co_return co_await VexarinSharedFuture<T>::pending();
}

QCoro::Task<Attachment> waitFor(VexarinSharedFuture<Attachment> upload)
{
    co_return co_await upload;
}

ChatCalls galleryCalls()
{
    ChatCalls calls;
    calls.conversation = [](QString) { return never<Conversation>(); };
    calls.uploadAttachment = [](QString, QByteArray, QString) {
        uploads().push_back(VexarinSharedFuture<Attachment>::pending());
        return waitFor(uploads().back());
    };
    calls.task = [](QString) { return never<Task>(); };
    return calls;
}

QByteArray photo(QColor from, QColor to)
{
    QImage image(120, 90, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 120, 90);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A take that records nothing, so the indicator can be looked at without a microphone.
class SilentRecorder : public VoiceRecorder {
public:
    QCoro::Task<bool> hasPermission() override { co_return true; }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<std::optional<QByteArray>> stop() override { co_return std::nullopt; }
    QCoro::Task<> discard() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

ModelCatalog galleryCatalog()
{
    auto m = [](const char *key, const char *maker, const char *name, bool vision, bool tools, double in, double out) {
        return AiModel {QString::fromLatin1(key), QString::fromLatin1(maker), QString::fromLatin1(name), vision, tools, in, out};
    };
    ModelCatalog c;
    c.pickerEnabled = true;
    c.items = {m("vx-fast", "Vexarin", "Vexarin Fast", true, true, 0.2, 0.8),
               m("nord-text", "Nordlicht", "Nordlicht Text", false, false, 0.1, 0.3),
               m("vx-strong", "Vexarin", "Vexarin Strong", true, true, 2.5, 10),
               m("nord-lens", "Nordlicht", "", true, false, 0.004, 0.012)};
    return c;
}

// One chat with its own field and composer, laid into the column.
Composer *addComposer(QVBoxLayout *column, QWidget *page, std::optional<QString> conversation, const QString &caption)
{
    auto *chat = new ChatController(galleryCalls(), std::move(conversation), [] { return never<QString>(); }, nullptr,
                                    [] {}, std::nullopt, {}, page);
    auto *field = new QPlainTextEdit(page);
    ComposerInputs inputs {.field = field, .chat = *chat};
    inputs.onEditLast = [] { return false; };
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, page);
        label->setContentsMargins(4, 12, 0, 4);
        column->addWidget(label);
    }
    auto *composer = new Composer(english(), std::move(inputs), page);
    column->addWidget(composer);
    return composer;
}

} // namespace

QStringList composerPageStates()
{
    return {QStringLiteral("empty"), QStringLiteral("lines"), QStringLiteral("chips"), QStringLiteral("recording"),
            QStringLiteral("drop"), QStringLiteral("picker")};
}

QWidget *makeComposerPage(const QString &state, const AppTheme &theme)
{
    if (!composerPageStates().contains(state))
        return nullptr;
    auto *page = makeBackgroundPage(theme);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);

    if (state == QLatin1String("chips")) {
        Composer *composer = addComposer(column, inner, QStringLiteral("c1"), QStringLiteral("An open conversation"));
        auto *chat = inner->findChildren<ChatController *>().back();
        chat->attach(QStringLiteral("uploading-sunset.png"), photo(QColor(0xF0, 0x90, 0x40), QColor(0x60, 0x30, 0x90)));
        chat->attach(QStringLiteral("uploaded-lake.jpg"), photo(QColor(0x30, 0x80, 0xC0), QColor(0x20, 0xA0, 0x70)));
        chat->attach(QStringLiteral("failed-upload.png"), photo(QColor(0x90, 0x90, 0x90), QColor(0x30, 0x30, 0x30)));
        chat->attachRejected(QStringLiteral("quarterly-report.pdf"), AttachmentProblem::notImage);
        chat->attachRejected(QStringLiteral("holiday-panorama.png"), AttachmentProblem::tooLarge);
        uploads()[1].complete(Attachment {QStringLiteral("att-1")});
        VexarinApiException offline;
        offline.failure = VexarinApiFailure::offline;
        uploads()[2].fail(std::make_exception_ptr(offline));
        composer->field()->setPlainText(QStringLiteral("What do these pictures have in common?"));
        Composer *fresh = addComposer(column, inner, std::nullopt, QStringLiteral("A new chat (queued until it exists)"));
        inner->findChildren<ChatController *>().back()->attach(QStringLiteral("queued-sketch.png"),
                                                              photo(QColor(0xE0, 0xE0, 0x60), QColor(0xC0, 0x40, 0x40)));
        Q_UNUSED(fresh);
    } else {
        Composer *composer = addComposer(column, inner, QStringLiteral("c1"), QString());
        if (state == QLatin1String("lines")) {
            composer->field()->setPlainText(QStringLiteral(
                "Please look over the draft below.\nKeep the tone friendly but short.\nMention the new opening hours.\n"
                "And end with a question, so that they answer.\nOne more line that scrolls."));
        } else if (state == QLatin1String("recording")) {
            voiceRecorderFactory = [] { return std::shared_ptr<VoiceRecorder>(std::make_shared<SilentRecorder>()); };
            QTimer::singleShot(100, composer, [composer] { composer->voice().start(); });
        } else if (state == QLatin1String("empty")) {
            QTimer::singleShot(50, composer, [composer] { composer->field()->setFocus(); });
        }
    }

    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    if (state == QLatin1String("drop")) {
        auto *target = new ChatDropTarget(english(), inner, [](const QStringList &) {}, {}, page);
        outer->addWidget(target);
        QTimer::singleShot(100, target, [target] {
            static QMimeData *mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
        });
    } else {
        outer->addWidget(inner);
    }
    if (state == QLatin1String("picker")) {
        QTimer::singleShot(150, page, [page] {
            showModelPicker(page, english(), galleryCatalog(), QStringLiteral("vx-strong"),
                            QStringLiteral("This model cannot read images. Choose one that can, or Auto."));
        });
    }
    return page;
}

} // namespace lumaroq
