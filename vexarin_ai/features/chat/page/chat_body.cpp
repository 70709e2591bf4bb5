#include "vexarin_ai/features/chat/page/chat_body.h"

#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/chat/composer/attach_from_disk.h"
#include "vexarin_ai/features/chat/page/chat_column_insets.h"
#include "vexarin_ai/features/chat/composer/chat_drop_target.h"
#include "vexarin_ai/features/chat/page/chat_message_list.h"
#include "vexarin_ai/features/chat/page/chat_status_area.h"
#include "vexarin_ai/features/chat/composer/composer.h"
#include "vexarin_ai/features/chat/composer/composer_drafts.h"
#include "vexarin_ai/features/conversations/conversation_list_controller.h"
#include "vexarin_ai/features/chat/message/read_aloud_controller.h"
#include "vexarin_ai/features/home/empty_home.h"
#include "vexarin_ai/features/models/model_picker.h"
#include "vexarin_ai/features/models/models_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_focus_keeper.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace lumaroq {

std::function<QStringList(QWidget *parent)> pickImageFiles = [](QWidget *parent) {
    return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                         QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.gif)"));
};

namespace {

// The filled tonal button with a downward arrow that brings the list to its end.
class JumpButton : public QAbstractButton {
public:
    explicit JumpButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TonalScheme &c = HouseStyle::themeOf(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = c.secondaryContainer;
        if (underMouse() || hasFocus())
            fill = fill.darker(c.dark ? 80 : 108);
        VexarinCutBorder {.cut = 10}.fill(&p, QRectF(rect()), fill);
        paintLineIcon(p, LineIcon::ArrowDown, QRectF(11, 11, 18, 18), c.onSecondaryContainer);
    }
};

QString caretAtEnd(QPlainTextEdit *field, const QString &text)
{
    field->setPlainText(text);
    QTextCursor cursor = field->textCursor();
    cursor.movePosition(QTextCursor::End);
    field->setTextCursor(cursor);
    return text;
}

// The conversation's title as the library shows it (the service names a new conversation after its first turn),
// else as the chat knows it.
QString titleOf(const ChatController &chat, const ConversationListController *library, const AppStrings &strings)
{
    const std::optional<QString> &id = chat.conversationId();
    if (const auto row = library && id ? library->rowOf(*id) : std::nullopt; row && !row->title.isEmpty())
        return row->title;
    return chat.title().isEmpty() ? strings.untitled() : chat.title();
}

} // namespace

ChatBody::ChatBody(ChatViewContext context, ChatController &chat, ConversationOpener opener, bool dropTarget,
                   QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_chat(&chat), m_opener(std::move(opener)),
      m_field(new QPlainTextEdit(this)), m_composerArea(new QWidget(this)), m_composerLayout(new QVBoxLayout(m_composerArea)),
      m_notices(new QWidget(m_composerArea)), m_noticesLayout(new QVBoxLayout(m_notices))
{
    setObjectName(QStringLiteral("chat-body"));
    m_field->setObjectName(QStringLiteral("composer-input"));
    // A control of the chat that goes with its turn (an approval's Allow once, a message's Undo) hands the focus
    // to the composer, where the user goes on.
    m_focus = new VexarinFocusKeeper(this, [this]() -> QWidget * { return m_field; });

    ComposerInputs inputs {.field = m_field, .chat = chat};
    inputs.onSend = [this] { send(); };
    inputs.onAttach = [this] { pickFiles(); };
    inputs.onEditLast = [this] { return m_chat && m_chat->startEditLast(); };
    inputs.transcribe = m_context.transcribe;
    inputs.models = m_context.models;
    m_composer = new Composer(m_context.l10n, std::move(inputs), m_composerArea);

    m_notices->setObjectName(QStringLiteral("chat-notices"));
    m_noticesLayout->setContentsMargins(0, 0, 0, 0);
    m_noticesLayout->setSpacing(8);
    m_composerLayout->setSpacing(0);
    m_composerLayout->addWidget(m_notices);
    m_composerLayout->addWidget(m_composer);

    // The list lives as long as the body, so that its bubbles and scroll position survive refreshes.
    m_listArea = new QWidget(this);
    auto *listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *listHolder = new QWidget(m_listArea);
    auto *holderLayout = new QVBoxLayout(listHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new ChatMessageList(withSidePanel(m_context.answers, m_context.sidePanel), listHolder);
    holderLayout->addWidget(m_list);
    auto *jump = new JumpButton(listHolder);
    jump->setObjectName(QStringLiteral("scroll-to-bottom"));
    jump->setToolTip(m_context.l10n.strings.scrollToBottom());
    jump->hide();
    m_jump = jump;
    listHolder->installEventFilter(this);
    listColumn->addWidget(listHolder, 1);
    m_listArea->hide();
    connect(jump, &QAbstractButton::clicked, this, [this] { m_list->animateToEnd(); });
    connect(m_list, &ChatMessageList::scrolled, this, &ChatBody::updateJump);
    if (m_context.conversations) {
        connect(m_context.conversations, &ConversationListController::changed, this, [this] {
            if (m_chat)
                m_list->setAccessibleName(titleOf(*m_chat, m_context.conversations, m_context.l10n.strings));
        });
    }

    auto *inner = new QWidget(this);
    m_inner = new QVBoxLayout(inner);
    m_inner->setContentsMargins(0, 0, 0, 0);
    m_inner->setSpacing(0);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    if (dropTarget) {
        QPointer<ChatController> target(&chat);
        root->addWidget(new ChatDropTarget(m_context.l10n, inner, [target](const QStringList &paths) {
            if (target)
                (void)attachDrop(target, paths);
        }, {}, this));
    } else {
        root->addWidget(inner);
    }

    m_frame.setSingleShot(true);
    m_frame.setInterval(frameMs);
    connect(&m_frame, &QTimer::timeout, this, &ChatBody::refresh);
    connect(&chat, &ChatController::changed, this, &ChatBody::scheduleRefresh);
    if (m_context.drafts) {
        if (const auto draft = m_context.drafts->take(chat.conversationId()))
            caretAtEnd(m_field, *draft);
        m_removeDraftSource = m_context.drafts->addSource([this]() -> std::optional<ComposerDraft> {
            if (!m_chat)
                return std::nullopt;
            QString text = m_field->toPlainText();
            const std::optional<QString> &unsent = m_chat->unsentText();
            if (unsent)
                text = text.trimmed().isEmpty() ? *unsent : *unsent + u'\n' + text;
            return ComposerDraft {text, m_chat->conversationId(), unsent.has_value(), isVisible()};
        });
    }
    refresh();
    // Once shown: a conversation opened loads first, with the composer out of sight.
    QTimer::singleShot(0, this, [this] { vexarinFocusWhenShown(m_field); });
}

ChatBody::~ChatBody()
{
    if (m_removeDraftSource)
        m_removeDraftSource();
    leave();
    // The composer gives the field back to the body; both go with it.
    delete m_composer;
    m_composer = nullptr;
}

void ChatBody::leave()
{
    if (std::exchange(m_left, true))
        return;
    stopReading();
}

void ChatBody::flush()
{
    if (m_frame.isActive()) {
        m_frame.stop();
        refresh();
    }
}

void ChatBody::scheduleRefresh()
{
    // However many events arrive, the views are rebuilt once a frame: the first change after a quiet
    // frame is shown at once, the ones that follow wait for the rest of the frame.
    if (m_frame.isActive())
        return;
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : qint64(frameMs);
    m_frame.start(int(std::clamp<qint64>(frameMs - since, 0, frameMs)));
}

void ChatBody::refresh()
{
    if (!m_chat)
        return;
    m_sinceRefresh.start();
    ++m_refreshes;
    const auto handover = m_focus->rebuilding();
    const ChatController &chat = *m_chat;
    // The messages take the focus for their selection's Ctrl+C: a reader names them by the conversation.
    m_list->setAccessibleName(titleOf(chat, m_context.conversations, m_context.l10n.strings));
    const bool empty = chat.messages().isEmpty();
    if (empty && chat.loading())
        setMode(Mode::loading);
    else if (empty && chat.loadError())
        setMode(Mode::failed);
    else if (empty)
        setMode(Mode::empty);
    else
        setMode(Mode::list);
    refreshNotices();
    // Whether the list is near its end is decided before this change lengthens it: an answer that grew by
    // more than the slack in one frame is still followed.
    const bool nearEnd = m_list->nearEnd();
    if (m_mode == Mode::list)
        refreshRows();
    followTheEnd(nearEnd);
}

void ChatBody::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    const Mode old = m_mode;
    m_mode = mode;
    // The composer area moves between the list and the empty home; it is taken out before either goes.
    if (old == Mode::empty && m_emptyHome) {
        m_composerArea->setParent(this);
        m_composerArea->hide();
        // It goes with the deferred delete below; the body no longer counts it as shown.
        m_emptyHome = nullptr;
    } else if (old == Mode::list) {
        m_listArea->layout()->removeWidget(m_composerArea);
    }
    if (m_modeView && m_modeView != m_listArea) {
        m_inner->removeWidget(m_modeView);
        m_modeView->hide();
        m_modeView->deleteLater();
    } else if (m_modeView == m_listArea) {
        m_inner->removeWidget(m_listArea);
        m_listArea->hide();
    }
    m_modeView = nullptr;

    switch (mode) {
    case Mode::loading: {
        auto *view = new QWidget(this);
        view->setObjectName(QStringLiteral("chat-loading"));
        auto *layout = new QVBoxLayout(view);
        layout->addWidget(new ProgressRing(32, view), 0, Qt::AlignCenter);
        m_composerArea->hide();
        m_modeView = view;
        break;
    }
    case Mode::failed: {
        QPointer<ChatController> chat(m_chat);
        auto *view = new QWidget(this);
        auto *layout = new QVBoxLayout(view);
        layout->addWidget(new ErrorRetry(m_context.l10n, m_chat->loadError(), [chat] {
            if (chat)
                chat->load();
        }, view), 0, Qt::AlignCenter);
        m_composerArea->hide();
        m_modeView = view;
        break;
    }
    case Mode::list:
        m_listArea->layout()->addWidget(m_composerArea);
        m_composerArea->show();
        m_modeView = m_listArea;
        break;
    case Mode::empty:
        m_emptyHome = new EmptyHome(m_context.l10n, m_composerArea, [this](const QString &text) { suggest(text); },
                                    m_context.device != nullptr, this);
        m_composerArea->show();
        m_modeView = m_emptyHome;
        break;
    case Mode::none:
        break;
    }
    if (m_modeView) {
        m_inner->addWidget(m_modeView);
        m_modeView->show();
    }
    updateInsets();
    // A composer that had the focus before the move keeps it.
    if ((mode == Mode::list || mode == Mode::empty) && (old == Mode::list || old == Mode::empty))
        QTimer::singleShot(0, this, &ChatBody::focusComposer);
}

void ChatBody::refreshNotices()
{
    const ChatController &chat = *m_chat;
    const QString errorText = chat.error() ? errorTextOf(m_context.l10n, chat.error()) : QString();
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(chat.insufficientBalance())
                            .arg(chat.freeLimitReached() ? chat.freeLimitScope().value_or(QStringLiteral("-")) : QString())
                            .arg(chat.error() ? 1 : 0)
                            .arg(errorText);
    if (key == m_noticeKey)
        return;
    m_noticeKey = key;
    while (QLayoutItem *item = m_noticesLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (chat.insufficientBalance())
        m_noticesLayout->addWidget(new BalanceTooLowNotice(m_notices));
    if (chat.freeLimitReached())
        m_noticesLayout->addWidget(new FreeLimitNotice(chat.freeLimitScope(), m_notices));
    if (chat.error()) {
        const AppTheme theme = HouseStyle::themeOf(this);
        auto *label = vexarinPlainLabel(errorText, m_notices);
        label->setObjectName(QStringLiteral("chat-error-notice"));
        label->setWordWrap(true);
        label->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
        setTextColour(label, &TonalScheme::error);
        m_noticesLayout->addWidget(label);
    }
    // Each notice is followed by a gap of 8 before the composer.
    m_noticesLayout->setContentsMargins(0, 0, 0, m_noticesLayout->count() > 0 ? 8 : 0);
    m_notices->setVisible(m_noticesLayout->count() > 0);
}

void ChatBody::refreshRows()
{
    // Inputs are made only for the messages whose bubbles exist, now and as the list makes more; a
    // status view whose message has no bubble after this goes.
    m_statusGiven.clear();
    m_list->setRows(m_chat->messages(), [this](const Message &message) { return inputsFor(message); });
    for (auto it = m_status.begin(); it != m_status.end();) {
        if (!m_statusGiven.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            it = m_status.erase(it);
        } else {
            ++it;
        }
    }
}

MessageBubbleInputs ChatBody::inputsFor(const Message &message)
{
    ChatController *chat = m_chat;
    QPointer<ChatController> target(chat);
    MessageBubbleInputs in;
    in.message = message;
    if (!chat)
        return in;
    in.isCurrent = chat->currentMessageId() == message.id;
    in.readAloud = m_context.readAloud;
    in.fileBytes = [target](const QString &fileId) {
        if (target)
            return target->fileBytes(fileId);
        auto closed = VexarinSharedFuture<QByteArray>::pending();
        closed.fail(std::make_exception_ptr(std::runtime_error("the chat is closed")));
        return closed;
    };
    if (!chat->busy())
        in.onRetryStronger = [target, message] {
            if (target)
                target->retryStronger(message);
        };
    if (chat->canRegenerate(message))
        in.onRegenerate = [target, message] {
            if (target)
                target->regenerate(message);
        };
    if (chat->canEdit(message))
        in.onEdit = [target, message] {
            if (target)
                target->startEdit(message);
        };
    in.editing = chat->editingMessageId() == message.id && !chat->busy();
    in.editDraft = chat->editDraft();
    in.onSubmitEdit = [this, message](const QString &text) { submitEdit(message, text); };
    in.onCancelEdit = [this, target] {
        if (target)
            target->cancelEdit();
        focusComposer();
    };
    if (chat->canFork(message))
        in.onFork = [this, message] { fork(message); };
    if (chat->canUndo(message))
        in.onUndo = [this] { undo(); };
    if ((in.status = statusFor(message)))
        m_statusGiven.insert(message.id);
    return in;
}

QWidget *ChatBody::statusFor(const Message &message)
{
    const ChatController &chat = *m_chat;
    const std::optional<Task> task = chat.task();
    const bool awaitingApproval = task && task->approval && task->status == TaskStatus::awaitingApproval;
    ChatStatusInputs inputs;
    if (chat.currentMessageId() == message.id && chat.turnStartedAt() && (chat.busy() || awaitingApproval)) {
        // A streaming answer without a task speaks for itself once its text comes.
        if (!chat.poller() && !message.content.isEmpty())
            return nullptr;
        inputs.live = true;
        inputs.startedAt = *chat.turnStartedAt();
        inputs.task = task;
        if (awaitingApproval) {
            QPointer<ChatController> target(m_chat);
            inputs.awaitingApproval = true;
            inputs.deciding = chat.deciding();
            inputs.onApprove = [target] {
                if (target)
                    target->approve();
            };
            inputs.onReject = [target] {
                if (target)
                    target->reject();
            };
        }
    } else if (const auto record = chat.turnRecord(message.id)) {
        inputs.elapsed = record->elapsed;
        inputs.task = record->task;
    } else {
        return nullptr;
    }
    QPointer<ChatStatusArea> &area = m_status[message.id];
    if (!area) {
        ApprovalCardContext cardContext;
        cardContext.directory = m_context.directory;
        cardContext.device = m_context.device;
        cardContext.l10n = m_context.l10n;
        // Until its bubble takes it, the body holds it out of sight.
        area = new ChatStatusArea(cardContext, this);
        area->hide();
    }
    area->setInputs(std::move(inputs));
    return area;
}

void ChatBody::followTheEnd(bool wasNearEnd)
{
    const auto &messages = m_chat->messages();
    const int count = int(messages.size());
    const qsizetype length = messages.isEmpty() ? 0 : messages.last().content.size();
    if (count == m_lastCount && length == m_lastLength)
        return;
    const bool keepEnd = count > m_lastCount || wasNearEnd;
    m_lastCount = count;
    m_lastLength = length;
    const int userScrolls = m_list->userScrolls();
    QTimer::singleShot(0, this, [this, keepEnd, userScrolls] { settle(keepEnd, 3, userScrolls); });
}

void ChatBody::settle(bool keepEnd, int tries, int userScrolls)
{
    if (m_mode != Mode::list || !m_list->laidOut())
        return;
    // The user scrolled since this change was seen: where they went wins (a late timer on a busy machine
    // would otherwise pull the list back to the end).
    if (keepEnd && m_list->userScrolls() == userScrolls && !m_list->atEnd()) {
        m_list->jumpToEnd();
        // A growing answer may lengthen the list for a few frames.
        if (tries > 1)
            QTimer::singleShot(frameMs, this, [this, keepEnd, tries, userScrolls] {
                settle(keepEnd, tries - 1, userScrolls);
            });
    }
    updateJump();
}

void ChatBody::updateJump()
{
    const bool show = m_mode == Mode::list && !m_list->nearEnd();
    if (show == m_showJump)
        return;
    m_showJump = show;
    m_jump->setVisible(show);
    if (show) {
        placeJump();
        m_jump->raise();
    }
}

void ChatBody::placeJump()
{
    QWidget *holder = m_jump->parentWidget();
    m_jump->move((holder->width() - m_jump->width()) / 2, holder->height() - 8 - m_jump->height());
}

void ChatBody::updateInsets()
{
    if (m_mode == Mode::list) {
        const QMargins insets = chatColumnInsets(width());
        m_composerLayout->setContentsMargins(insets.left(), 0, insets.right(), 16);
    } else {
        m_composerLayout->setContentsMargins(0, 0, 0, 0);
    }
}

void ChatBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateInsets();
}

bool ChatBody::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_jump->parentWidget())
        placeJump();
    return QWidget::eventFilter(watched, event);
}

void ChatBody::keyPressEvent(QKeyEvent *event)
{
    // Reached by Escape from anywhere inside that nothing nearer the focus took.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_chat && m_chat->streaming()) {
        m_chat->stop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatBody::focusComposer()
{
    if (m_field && m_field->isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
}

ReadAloudController &ChatBody::readAloud() const
{
    return m_context.readAloud ? *m_context.readAloud : ReadAloudController::shared();
}

void ChatBody::stopReading()
{
    if (!m_chat)
        return;
    ReadAloudController &reader = readAloud();
    if (!reader.speakingId())
        return;
    QStringList ids;
    for (const Message &message : m_chat->messages())
        ids.append(message.id);
    // As its own step after the current one: the body may be going away inside a rebuild.
    QPointer<ReadAloudController> target(&reader);
    QMetaObject::invokeMethod(&reader, [target, ids] {
        if (target)
            target->stopFor(ids);
    }, Qt::QueuedConnection);
}

QCoro::Task<> ChatBody::send()
{
    const QString text = m_field->toPlainText();
    if (text.trimmed().isEmpty() || !m_chat)
        co_return;
    QPointer<ChatBody> self(this);
    QPointer<ChatController> chat(m_chat);
    m_field->clear();
    const bool sent = co_await chat->send(text);
    if (!self || !chat)
        co_return;
    if (!sent && m_field->toPlainText().isEmpty())
        caretAtEnd(m_field, text);
    focusComposer();
    if (sent || !chat->modelNoVision())
        co_return;
    const ModelCatalog catalog = m_context.models ? m_context.models->catalog() : ModelCatalog {};
    const std::optional<QString> note = errorTextOf(m_context.l10n, chat->error());
    const AppLocalizations l10n = m_context.l10n;
    const QString current = QStringLiteral("auto");
    const std::optional<QString> picked = co_await showModelPicker(this, l10n, catalog, current, note);
    if (self && chat && picked)
        chat->selectModel(*picked);
}

QCoro::Task<> ChatBody::pickFiles()
{
    QPointer<ChatController> chat(m_chat);
    const QStringList paths = pickImageFiles ? pickImageFiles(this) : QStringList();
    if (paths.isEmpty() || !chat)
        co_return;
    // The message about the pictures is typed next, not pressed into the button that opened the dialog.
    focusComposer();
    QPointer<ChatBody> self(this);
    try {
        co_await attachPicked(chat, paths);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        if (auto *snacks = VexarinSnackBarHost::of(this))
            snacks->showSnackBar(errorTextOf(m_context.l10n, e));
    }
}

QCoro::Task<> ChatBody::submitEdit(Message message, QString text)
{
    QPointer<ChatBody> self(this);
    QPointer<ChatController> chat(m_chat);
    if (!chat)
        co_return;
    co_await chat->edit(std::move(message), std::move(text));
    if (self && chat && !chat->editingMessageId())
        focusComposer();
}

QCoro::Task<> ChatBody::undo()
{
    QPointer<ChatBody> self(this);
    QPointer<ChatController> chat(m_chat);
    if (!chat)
        co_return;
    const std::optional<UndoneTurn> undone = co_await chat->undoLastTurn();
    if (!undone || !self)
        co_return;
    const QString current = m_field->toPlainText();
    caretAtEnd(m_field, current.trimmed().isEmpty() ? undone->content
                                                    : undone->content + QStringLiteral("\n\n") + current);
    focusComposer();
}

QCoro::Task<> ChatBody::fork(Message message)
{
    const std::function<void()> refreshList = m_context.refreshConversations;
    const ConversationOpener opener = m_opener;
    QPointer<VexarinSnackBarHost> snacks(VexarinSnackBarHost::of(this));
    QPointer<ChatBody> self(this);
    QPointer<ChatController> chat(m_chat);
    if (!chat)
        co_return;
    QString id;
    std::exception_ptr failure;
    try {
        id = co_await chat->fork(std::move(message));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self && snacks) {
            snacks->hideCurrent();
            snacks->showSnackBar(errorTextOf(m_context.l10n, failure));
        }
        co_return;
    }
    if (id.isEmpty())
        co_return;
    if (refreshList)
        refreshList();
    if (opener.open)
        opener.open(id);
}

void ChatBody::suggest(const QString &text)
{
    caretAtEnd(m_field, text);
    m_field->setFocus(Qt::OtherFocusReason);
}

} // namespace lumaroq
