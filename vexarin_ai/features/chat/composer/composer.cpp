#include "vexarin_ai/features/chat/composer/composer.h"

#include "vexarin_ai/ui/field_key_filter.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/api/attachment_rules.h"
#include "vexarin_ai/features/chat/composer/attach_from_disk.h"
#include "vexarin_ai/features/chat/composer/attachment_chip.h"
#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/chat/composer/mic_button.h"
#include "vexarin_ai/features/chat/composer/recording_indicator.h"
#include "vexarin_ai/features/chat/composer/voice_input_controller.h"
#include "vexarin_ai/features/models/model_picker_button.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/flow_layout.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lumaroq {

Q_LOGGING_CATEGORY(lcComposer, "lumaroq.composer")

namespace {

constexpr qreal kCut = 14;
constexpr int kMaxLines = 4;

QToolButton *iconButton(const QString &key, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The clipboard's image as PNG bytes: its own PNG when it offers one, else its image encoded.
QByteArray clipboardImage(const QMimeData *mime)
{
    if (!mime)
        return {};
    if (mime->hasFormat(QStringLiteral("image/png"))) {
        const QByteArray png = mime->data(QStringLiteral("image/png"));
        if (!png.isEmpty())
            return png;
    }
    if (!mime->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An image's extension, judged as the attachment rules judge it (the size does not matter here).
bool isImagePath(const QString &path)
{
    return !AttachmentRules::check(path, 0);
}

QString lastSegment(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

Composer::Composer(const AppLocalizations &l10n, ComposerInputs inputs, QWidget *parent)
    : QFrame(parent), m_l10n(l10n), m_field(inputs.field), m_fieldHome(inputs.field ? inputs.field->parentWidget() : nullptr),
      m_chat(inputs.chat), m_onSend(std::move(inputs.onSend)), m_onAttach(std::move(inputs.onAttach)),
      m_onEditLast(std::move(inputs.onEditLast)), m_transcribe(std::move(inputs.transcribe)), m_models(inputs.models),
      m_chips(new QWidget(this)), m_chipFlow(new FlowLayout(m_chips, 8)), m_micSlot(new QWidget(this)),
      m_middle(new QWidget(this)), m_middleRow(new QHBoxLayout(m_middle))
{
    setObjectName(QStringLiteral("composer"));
    // An undo offer must not lie over Send and the field for its seconds.
    setProperty(VexarinSnackBarHost::keepClearProperty, true);
    Q_ASSERT(m_field);
    const AppTheme theme = HouseStyle::themeOf(this);

    m_field->setObjectName(QStringLiteral("composer-input"));
    m_field->setPlaceholderText(m_l10n.strings.messageHint());
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setAcceptDrops(false);
    m_field->viewport()->setAcceptDrops(false);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setAutoFillBackground(false);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setTabChangesFocus(true);
    m_field->setFont(theme.text[VexarinTextTheme::BodyLarge].font);
    m_field->document()->setDocumentMargin(2);
    m_field->installEventFilter(this);
    new FieldKeyFilter(m_field, [this](const QKeyEvent &event, bool act) { return handleKey(event, act); });
    m_field->setReadOnly(false);
    m_field->setEnabled(true);
    m_focused = m_field->hasFocus();

    m_attach = iconButton(QStringLiteral("attach"), m_l10n.strings.attach(), this);
    setThemeIcon(m_attach, LineIcon::Attach, &TonalScheme::onSurfaceVariant, 20);
    connect(m_attach, &QToolButton::clicked, this, [this] {
        if (m_onAttach)
            m_onAttach();
    });

    auto *micRow = new QHBoxLayout(m_micSlot);
    micRow->setContentsMargins(0, 0, 0, 0);
    m_mic = new MicButton(m_l10n, voice(), m_micSlot);
    micRow->addWidget(m_mic);

    m_middleRow->setContentsMargins(0, 0, 0, 0);
    // The user goes on to type: keys left on the button would open the picker again at the first space.
    m_modelButton = new ModelPickerButton(m_l10n, [this](const QString &key) {
        m_chat.selectModel(key);
        if (m_field->isVisible())
            m_field->setFocus(Qt::OtherFocusReason);
    }, m_middle);
    m_middleRow->addWidget(m_modelButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_middleRow->addStretch(1);

    m_send = iconButton(QStringLiteral("send"), m_l10n.strings.send(), this);
    setThemeIcon(m_send, LineIcon::Send, &TonalScheme::primary, 20);
    connect(m_send, &QToolButton::clicked, this, [this] {
        if (m_onSend)
            m_onSend();
    });
    m_stop = iconButton(QStringLiteral("stop"), m_l10n.strings.stop() + QStringLiteral(" (Esc)"), this);
    setThemeIcon(m_stop, LineIcon::Stop, &TonalScheme::error, 20);
    connect(m_stop, &QToolButton::clicked, this, [this] { m_chat.stop(); });

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(2);
    controls->addWidget(m_attach);
    controls->addWidget(m_micSlot);
    controls->addWidget(m_middle, 1);
    controls->addWidget(m_send);
    controls->addWidget(m_stop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 8, 6);
    column->setSpacing(6);
    column->addWidget(m_chips);
    column->addWidget(m_field);
    column->addLayout(controls);

    connect(m_field, &QPlainTextEdit::textChanged, this, &Composer::updateSend);
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &Composer::updateHeight);
    connect(&m_chat, &ChatController::changed, this, &Composer::refresh);
    if (m_models)
        connect(m_models, &ModelsController::changed, this, &Composer::refresh);
    updateHeight();
    refresh();
}

Composer::~Composer()
{
    m_escape.reset();
    if (m_voice) {
        disconnect(m_voice, nullptr, this, nullptr);
        m_voice->dispose();
    }
    // The field belongs to the chat body, which may hand it to its next composer.
    if (m_field && m_fieldHome && m_field->parentWidget() != m_fieldHome) {
        m_field->removeEventFilter(this);
        m_field->hide();
        m_field->setParent(m_fieldHome);
    } else if (m_field) {
        m_field->removeEventFilter(this);
    }
}

VoiceInputController &Composer::voice()
{
    if (!m_voice) {
        VoiceInputHooks hooks;
        hooks.transcribe = m_transcribe;
        hooks.onTranscript = [this](const QString &text) { onTranscript(text); };
        hooks.onError = [this](std::exception_ptr failure) { onVoiceError(std::move(failure)); };
        m_voice = new VoiceInputController(std::move(hooks), {}, this);
        connect(m_voice, &VoiceInputController::changed, this, &Composer::onVoiceChanged);
    }
    return *m_voice;
}

void Composer::refresh()
{
    refreshChips();
    const bool busy = m_chat.busy();
    m_attach->setEnabled(!busy);
    const bool recording = m_voice && m_voice->state() == VoiceState::recording;
    m_modelButton->setVisible(!recording);
    if (m_models) {
        m_models->ensureLoaded();
        m_modelButton->setCatalog(m_models->catalog());
    } else {
        m_modelButton->setCatalog(ModelCatalog {});
    }
    m_modelButton->setSelected(m_chat.modelId());
    m_modelButton->setEnabled(!busy);
    m_stop->setVisible(m_chat.streaming());
    m_send->setVisible(!m_chat.streaming());
    updateSend();
}

void Composer::refreshChips()
{
    const QList<PendingAttachment> &attachments = m_chat.attachments();
    QList<AttachmentChip *> kept;
    for (const PendingAttachment &attachment : attachments) {
        auto found = std::find_if(m_chipViews.begin(), m_chipViews.end(),
                                  [&](AttachmentChip *chip) { return chip->attachment() == attachment; });
        if (found != m_chipViews.end()) {
            (*found)->setAttachment(attachment);
            kept.append(*found);
            m_chipViews.erase(found);
            continue;
        }
        const quint64 key = attachment.key;
        auto *chip = new AttachmentChip(m_l10n, attachment, [this, key] {
            for (const PendingAttachment &a : m_chat.attachments()) {
                if (a.key == key) {
                    m_chat.removeAttachment(a);
                    return;
                }
            }
        }, m_chips);
        kept.append(chip);
    }
    for (AttachmentChip *gone : m_chipViews)
        delete gone;
    m_chipViews = kept;
    // The flow keeps the controller's order.
    while (m_chipFlow->count() > 0)
        delete m_chipFlow->takeAt(0);
    for (AttachmentChip *chip : m_chipViews) {
        m_chipFlow->addWidget(chip);
        chip->show();
    }
    m_chips->setVisible(!m_chipViews.isEmpty());
    m_chipFlow->invalidate();
}

void Composer::updateSend()
{
    m_send->setEnabled(m_chat.canSend() && m_field && !m_field->toPlainText().trimmed().isEmpty());
}

void Composer::updateHeight()
{
    if (!m_field)
        return;
    const int lines = std::clamp(int(m_field->document()->size().height()), 1, kMaxLines);
    m_lines = lines;
    const QFontMetrics fm(m_field->font());
    // A few pixels beyond the lines themselves, so that a field within its four lines never scrolls.
    const int margins = int(2 * m_field->document()->documentMargin()) + m_field->contentsMargins().top()
        + m_field->contentsMargins().bottom() + 2 * m_field->frameWidth() + 4;
    m_field->setFixedHeight(lines * fm.lineSpacing() + margins);
}

bool Composer::handleKey(const QKeyEvent &event, bool act)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mods & Qt::ShiftModifier)
            return false;
        if (mods & Qt::AltModifier) {
            // Qt's text field ignores Alt+Enter, where a line break is what the user expects.
            if (act && m_field)
                m_field->textCursor().insertBlock();
            return act;
        }
        if (FieldKeyFilter::composing(m_field))
            return false;
        if (event.isAutoRepeat())
            return true;
        // Control and Meta are not looked at: Ctrl+Enter sends like Enter.
        if (act && m_chat.canSend() && m_onSend)
            m_onSend();
        return true;
    }
    if (key == Qt::Key_Up && m_field && m_field->toPlainText().isEmpty() && !m_chat.busy()
        && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Whether the editor opens is known only by trying, so a shortcut override is not claimed.
        if (event.isAutoRepeat() || !act)
            return false;
        return m_onEditLast && m_onEditLast();
    }
    if (key == Qt::Key_V && (mods & Qt::ControlModifier) && !(mods & (Qt::ShiftModifier | Qt::AltModifier))) {
        if (act && !event.isAutoRepeat())
            paste();
        return true;
    }
    return false;
}

bool Composer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const bool focused = event->type() == QEvent::FocusIn;
            if (focused != m_focused) {
                m_focused = focused;
                update();
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QCoro::Task<> Composer::paste()
{
    QPointer<Composer> self(this);
    QPointer<ChatController> chat(&m_chat);
    try {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        const QByteArray image = clipboardImage(mime);
        if (!image.isEmpty()) {
            m_chat.attach(pastedImageName(QTime::currentTime()), image);
            co_return;
        }
        QList<DiskFile> files;
        if (mime) {
            for (const QUrl &url : mime->urls()) {
                const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
                if (!path.isEmpty() && isImagePath(path))
                    files.append({lastSegment(path), path});
            }
        }
        if (!files.isEmpty()) {
            co_await attachFromDisk(chat.data(), std::move(files));
            co_return;
        }
    } catch (const std::exception &e) {
        qCDebug(lcComposer) << "Pasting an image failed, pasting text instead:" << e.what();
    }
    if (self && m_field)
        m_field->paste();
}

void Composer::onVoiceChanged()
{
    const bool recording = m_voice->state() == VoiceState::recording;
    if (recording && !m_escape.isActive()) {
        QPointer<VoiceInputController> voice(m_voice);
        m_escape = VexarinKeyRouter::instance().add([voice](const QKeyEvent &event) {
            return voice && voiceEscape(event, *voice);
        });
    } else if (!recording) {
        m_escape.reset();
    }
    if (recording && !m_indicator) {
        m_indicator = new RecordingIndicator(m_l10n, *m_voice, m_middle);
        m_middleRow->insertWidget(0, m_indicator, 1);
        m_indicator->show();
    } else if (!recording && m_indicator) {
        delete m_indicator;
        m_indicator = nullptr;
    }
    m_mic->refresh();
    refresh();
}

void Composer::onTranscript(const QString &text)
{
    // Hidden is not gone: under a pushed page or with the window in the tray the take still lands.
    if (!m_field)
        return;
    QTextCursor cursor = m_field->textCursor();
    TextFieldValue value;
    value.text = m_field->toPlainText();
    value.selectionStart = cursor.selectionStart();
    value.selectionEnd = cursor.selectionEnd();
    const TextFieldValue next = insertTranscript(value, text);
    // One edit step, so that undo takes the whole transcript back.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(next.text);
    cursor.endEditBlock();
    cursor.setPosition(next.selectionStart);
    m_field->setTextCursor(cursor);
    m_field->setFocus();
}

void Composer::onVoiceError(std::exception_ptr failure)
{
    if (m_chat.showBillingRefusal(failure))
        return;
    QString text = m_l10n.strings.voiceUnavailable();
    try {
        std::rethrow_exception(failure);
    } catch (const VoicePermissionDenied &) {
        text = m_l10n.strings.micPermissionDenied();
    } catch (const VexarinApiException &e) {
        if (!AssistantErrors::isTranscriptionUnavailable(e))
            text = errorTextOf(m_l10n, e);
    } catch (...) {
    }
    if (VexarinSnackBarHost *host = VexarinSnackBarHost::of(this)) {
        host->hideCurrent();
        host->showSnackBar(text);
    }
}

void Composer::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const VexarinCutBorder border {
        .cut = kCut,
        .side = {.color = m_focused ? theme.colors.primary : theme.colors.outline, .width = m_focused ? 1.5 : 1.0},
    };
    border.fill(&p, QRectF(rect()).adjusted(1, 1, -1, -1), theme.colors.surfaceContainerLow);
}

} // namespace lumaroq
