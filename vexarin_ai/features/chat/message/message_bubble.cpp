#include "vexarin_ai/features/chat/message/message_bubble.h"

#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/message/copy_to_clipboard.h"
#include "vexarin_ai/features/chat/answer/link_opener.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"
#include "vexarin_ai/features/chat/message/message_editor.h"
#include "vexarin_ai/features/chat/message/read_aloud_controller.h"
#include "vexarin_ai/features/chat/message/receipt_line.h"
#include "vexarin_ai/features/chat/message/save_as_image.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/answer/source_chips.h"
#include "vexarin_ai/features/chat/message/thinking_block.h"
#include "vexarin_ai/features/chat/message/thinking_split.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <array>
#include <cmath>

namespace lumaroq {

namespace {

constexpr qreal kBubbleCut = 8;
constexpr qreal kMaxUserShare = 0.8;
constexpr int kActionIcon = 18;
constexpr int kActionButton = 32;
constexpr int kRevealMs = 120;

enum Action { Copy, ReadAloud, SaveImage, RetryStronger, Regenerate, Fork, Undo, Edit, ActionCount };

struct ActionLook {
    const char *keyPrefix;
    LineIcon icon;
};

// In the order the rows show them: an answer's row takes the first six, a user's the last three.
constexpr std::array<ActionLook, ActionCount> kActions {{
    {"copy-reply-", LineIcon::Copy},
    {"read-aloud-", LineIcon::Speaker},
    {"save-image-", LineIcon::Image},
    {"retry-stronger-", LineIcon::TrendingUp},
    {"regenerate-", LineIcon::Refresh},
    {"fork-", LineIcon::Branch},
    {"undo-", LineIcon::Undo},
    {"edit-message-", LineIcon::Pencil},
}};

QString tooltipOf(Action action, const AppStrings &s, bool speaking)
{
    switch (action) {
    case Copy: return s.copyReply();
    case ReadAloud: return speaking ? s.stopReading() : s.readAloud();
    case SaveImage: return s.saveAsImage();
    case RetryStronger: return s.tryStronger();
    case Regenerate: return s.regenerate();
    case Fork: return s.forkConversation();
    case Undo: return s.undoLastTurn();
    case Edit: return s.editMessage();
    case ActionCount: break;
    }
    return {};
}

// A list holds thousands of bubbles: they share one icon per kind and colour.
QIcon sharedIcon(LineIcon kind, const QColor &colour)
{
    // Never destroyed: pixmaps must not outlive the application object.
    static auto *icons = new QHash<quint64, QIcon>;
    const quint64 key = (quint64(kind) << 32) | colour.rgba();
    auto found = icons->find(key);
    if (found == icons->end())
        found = icons->insert(key, lineIcon(kind, colour, kActionIcon));
    return *found;
}

using Offers = std::array<bool, ActionCount>;

Offers offersFor(const MessageBubbleInputs &in, const ThinkingSplit &split)
{
    Offers on {};
    const Message &m = in.message;
    const bool finished = !in.isCurrent;
    on[Fork] = finished && bool(in.onFork);
    if (m.role == MessageRole::user) {
        on[Undo] = bool(in.onUndo);
        on[Edit] = bool(in.onEdit);
        return on;
    }
    on[Copy] = finished && !m.content.isEmpty();
    on[ReadAloud] = finished && !split.content.trimmed().isEmpty();
    on[SaveImage] = on[Copy];
    on[RetryStronger] = m.canRetryStronger && bool(in.onRetryStronger);
    on[Regenerate] = finished && bool(in.onRegenerate);
    return on;
}

QLabel *textLabel(const QFont &font, QColor TonalScheme::*colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

// The user's text on the house shape, as wide as its longest line and no wider than allowed. Plain
// text drawn from a document of its own, so that the chat list's selection can paint through it.
class UserText : public QWidget, public SelectableText {
public:
    UserText(const VexarinTextStyle &style, QWidget *parent) : QWidget(parent), m_style(style)
    {
        onThemeChange(this, [this](const AppTheme &theme) {
            m_fill = theme.colors.surfaceContainerHighest;
            m_style.color = theme.colors.onSurface;
            update();
        });
        m_document.setDocumentMargin(0);
        m_document.setUndoRedoEnabled(false);
        m_document.setDefaultFont(style.font);
        setFont(style.font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::IBeamCursor);
    }

    void setPlain(const QString &text)
    {
        if (text == m_plain && !m_document.isEmpty())
            return;
        m_plain = text;
        m_document.setPlainText(text);
        noteContentChanged();
        if (m_style.lineHeight() > 0) {
            QTextCursor all(&m_document);
            all.select(QTextCursor::Document);
            QTextBlockFormat block;
            block.setLineHeight(m_style.lineHeight(), QTextBlockFormat::FixedHeight);
            all.mergeBlockFormat(block);
        }
        m_layoutWidth = -2;
        m_natural = -1;
        updateGeometry();
        update();
    }
    const QString &plain() const { return m_plain; }

    QWidget *textWidget() override { return this; }
    const QTextDocument &textDocument() const override
    {
        layoutAt(width());
        return m_document;
    }
    QPointF textOrigin() const override { return QPointF(kPadX, kPadY); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        layoutAt(width);
        return qCeil(m_document.size().height()) + 2 * kPadY;
    }
    QSize sizeHint() const override
    {
        const int width = std::min(naturalWidth() + 2 * kPadX, maximumWidth());
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {2 * kPadX, heightForWidth(maximumWidth())}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VexarinCutBorder {.cut = kBubbleCut}.fill(&p, QRectF(rect()), m_fill);
        layoutAt(width());
        p.translate(kPadX, kPadY);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(event->rect()).translated(-kPadX, -kPadY);
        ctx.palette = palette();
        ctx.palette.setColor(QPalette::Text, m_style.color.value_or(palette().color(QPalette::WindowText)));
        addSelection(ctx, palette());
        m_document.documentLayout()->draw(&p, ctx);
    }

private:
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 10;

    void layoutAt(int width) const
    {
        if (width == m_layoutWidth)
            return;
        m_layoutWidth = width;
        m_document.setTextWidth(std::max(1, width - 2 * kPadX));
    }

    int naturalWidth() const
    {
        if (m_natural < 0) {
            const QFontMetrics fm(font());
            int widest = 0;
            for (const QString &line : m_plain.split(QLatin1Char('\n')))
                widest = std::max(widest, fm.horizontalAdvance(line));
            m_natural = widest + 2;
        }
        return m_natural;
    }

    VexarinTextStyle m_style;
    QColor m_fill;
    QString m_plain;
    mutable QTextDocument m_document;
    mutable int m_layoutWidth = -2;
    mutable int m_natural = -1;
};

// The thin running mark under an answer that is still being written: a segment sweeping a short
// track, moving only while shown.
class ThinProgress : public QWidget {
public:
    static constexpr int kWidth = 24;
    static constexpr int kHeight = 2;
    static constexpr int kGapAbove = 6;

    explicit ThinProgress(QWidget *parent) : QWidget(parent)
    {
        onThemeChange(this, [this](const AppTheme &theme) {
            m_colour = theme.colors.primary;
            update();
        });
        setObjectName(QStringLiteral("answer-progress"));
        setFixedSize(kWidth, kGapAbove + kHeight);
        m_sweep.setStartValue(0.0);
        m_sweep.setEndValue(1.0);
        m_sweep.setDuration(1100);
        m_sweep.setLoopCount(-1);
        QObject::connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_phase = v.toReal();
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_sweep.start(); }
    void hideEvent(QHideEvent *) override { m_sweep.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF track(0, kGapAbove, kWidth, kHeight);
        QColor faint = m_colour;
        faint.setAlphaF(0.25);
        p.fillRect(track, faint);
        const qreal segment = kWidth * 0.4;
        const qreal x = -segment + (kWidth + segment) * m_phase;
        p.fillRect(QRectF(x, kGapAbove, segment, kHeight).intersected(track), m_colour);
    }

private:
    QColor m_colour;
    QVariantAnimation m_sweep;
    qreal m_phase = 0;
};

// Shows or hides an action row by fading it over 120 ms. Hidden, it keeps its place (nothing below
// moves when it shows) and lets the pointer through.
class Reveal : public QWidget {
public:
    explicit Reveal(QWidget *parent) : QWidget(parent), m_effect(new QGraphicsOpacityEffect(this))
    {
        m_effect->setOpacity(0);
        setGraphicsEffect(m_effect);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_fade.setDuration(kRevealMs);
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant &v) { m_effect->setOpacity(v.toReal()); });
    }

    bool shown() const { return m_shown; }
    qreal opacity() const { return m_effect->opacity(); }

    void setShown(bool shown)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        m_fade.stop();
        m_fade.setStartValue(m_effect->opacity());
        m_fade.setEndValue(shown ? 1.0 : 0.0);
        if (isVisible())
            m_fade.start();
        else
            m_effect->setOpacity(shown ? 1.0 : 0.0);
    }

private:
    QGraphicsOpacityEffect *m_effect;
    QVariantAnimation m_fade;
    bool m_shown = false;
};

// The pointer and focus region of one message: shown while the pointer is over it or keyboard
// focus is on something inside it (an action reached with Tab). It never takes focus itself.
class HoverArea : public QWidget {
public:
    HoverArea(std::function<void()> onChange, QWidget *parent) : QWidget(parent), m_onChange(std::move(onChange))
    {
        setFocusPolicy(Qt::NoFocus);
        m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            const bool inside = now && isAncestorOf(now);
            if (inside != m_focused) {
                m_focused = inside;
                m_onChange();
            }
        });
    }

    // Focus leaves the children while they are destroyed, after this object's members are gone.
    ~HoverArea() override { QObject::disconnect(m_focusWatch); }

    bool hovered() const { return m_hovered; }
    bool focused() const { return m_focused; }
    bool shown() const { return m_hovered || m_focused; }

protected:
    void enterEvent(QEnterEvent *) override { setHovered(true); }
    void leaveEvent(QEvent *) override { setHovered(false); }

private:
    void setHovered(bool hovered)
    {
        if (hovered == m_hovered)
            return;
        m_hovered = hovered;
        m_onChange();
    }

    std::function<void()> m_onChange;
    QMetaObject::Connection m_focusWatch;
    bool m_hovered = false;
    bool m_focused = false;
};

} // namespace

class MessageBubble::Private {
public:
    Private(MessageBubble *bubble, AnswerContext answerContext)
        : q(bubble), context(std::move(answerContext)), theme(HouseStyle::themeOf(bubble)),
          body(theme.text[VexarinTextTheme::BodyLarge])
    {
        body.color = theme.colors.onSurface;
        body.height = 1.55;
        if (!context.expandedSources)
            context.expandedSources = std::make_shared<QSet<QString>>();
        root = new QVBoxLayout(q);
        root->setContentsMargins(0, 0, 0, 0);
        root->setSpacing(0);
        onThemeChange(q, [this](const AppTheme &now) { recolour(now); });
    }

    void build(MessageRole role);
    SourceChips *makeChips(const Message &m, const QString &answerText);
    void recolour(const AppTheme &now);
    void clear();
    void update(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh);
    void updateUser(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh);
    void updateAnswer(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh);
    void setStatus(QWidget *status);
    void applyKeys(const QString &id);
    void followSpeaker(ReadAloudController *speaker);
    ReadAloudController &speaker() const;
    const MarkdownStyleSheet &markdownSheet()
    {
        if (!markdownStyle)
            markdownStyle = MarkdownStyleSheet::of(theme, body);
        return *markdownStyle;
    }
    bool speaking() const;
    void refreshRow();
    void press(Action action);

    MessageBubble *q;
    AnswerContext context;
    AppTheme theme;
    VexarinTextStyle body;
    std::optional<MarkdownStyleSheet> markdownStyle;
    QVBoxLayout *root;

    std::optional<MessageRole> role;
    QWidget *content = nullptr; // everything the role built, deleted with it
    HoverArea *hover = nullptr;
    Reveal *reveal = nullptr;
    std::array<QToolButton *, ActionCount> buttons {};
    Offers offers {};
    // What the read-aloud button shows: speaking, in which colour.
    std::optional<std::pair<bool, QRgb>> readLook;

    // A user message.
    QWidget *userLine = nullptr;
    UserText *userText = nullptr;
    MessageEditor *editor = nullptr;

    // An answer.
    QWidget *column = nullptr;
    QVBoxLayout *columnLayout = nullptr;
    QPointer<QWidget> status;
    ThinkingBlock *thinking = nullptr;
    AssistantMarkdownView *markdown = nullptr;
    QList<Source> markdownSources;
    QLabel *working = nullptr;
    GeneratedImages *images = nullptr;
    SourceChips *chips = nullptr;
    QLabel *failure = nullptr;
    ThinProgress *progress = nullptr;
    QLabel *receipt = nullptr;
    QLabel *toolsNote = nullptr;
    QString shownContent; // the content after the split, as the views show it

    QPointer<ReadAloudController> followed;
    QMetaObject::Connection speakerConnection;
};

ReadAloudController &MessageBubble::Private::speaker() const
{
    return q->m_inputs.readAloud ? *q->m_inputs.readAloud : ReadAloudController::shared();
}

bool MessageBubble::Private::speaking() const
{
    return role == MessageRole::assistant && followed && followed->isSpeaking(q->m_inputs.message.id);
}

void MessageBubble::Private::clear()
{
    if (status && column && status->parentWidget() == column) {
        status->hide();
        status->setParent(nullptr);
        status->deleteLater();
    }
    status = nullptr;
    delete content;
    content = nullptr;
    hover = nullptr;
    reveal = nullptr;
    buttons = {};
    offers = {};
    readLook.reset();
    userLine = nullptr;
    userText = nullptr;
    editor = nullptr;
    column = nullptr;
    columnLayout = nullptr;
    thinking = nullptr;
    markdown = nullptr;
    markdownSources.clear();
    working = nullptr;
    images = nullptr;
    chips = nullptr;
    failure = nullptr;
    progress = nullptr;
    receipt = nullptr;
    toolsNote = nullptr;
    shownContent.clear();
}

void MessageBubble::Private::build(MessageRole newRole)
{
    clear();
    role = newRole;
    content = new QWidget(q);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    root->addWidget(content);

    hover = new HoverArea([this] { refreshRow(); }, content);
    auto *hoverLayout = new QVBoxLayout(hover);
    hoverLayout->setContentsMargins(0, 0, 0, 0);
    hoverLayout->setSpacing(0);

    reveal = new Reveal(hover);
    auto *row = new QHBoxLayout(reveal);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(0);
    const int first = newRole == MessageRole::user ? int(Fork) : int(Copy);
    const int last = newRole == MessageRole::user ? int(Edit) : int(Fork);
    for (int i = first; i <= last; ++i) {
        auto *b = new QToolButton(reveal);
        b->setAutoRaise(true);
        b->setIconSize(QSize(kActionIcon, kActionIcon));
        b->setFixedSize(kActionButton, kActionButton);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        // The read-aloud icon shows the speaker's state too: refreshRow sets it.
        if (i != ReadAloud) {
            onThemeChange(b, [b, icon = kActions[size_t(i)].icon](const AppTheme &now) {
                b->setIcon(sharedIcon(icon, now.colors.onSurfaceVariant));
            });
        }
        b->setToolTip(tooltipOf(Action(i), context.strings, false));
        b->setVisible(false);
        QObject::connect(b, &QToolButton::clicked, q, [this, i] { press(Action(i)); });
        buttons[size_t(i)] = b;
        row->addWidget(b);
    }

    if (newRole == MessageRole::user) {
        row->insertStretch(0, 1);
        userLine = new QWidget(content);
        auto *line = new QHBoxLayout(userLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addStretch(1);
        line->addWidget(hover);
        userText = new UserText(body, hover);
        hoverLayout->addWidget(userText, 0, Qt::AlignTrailing);
        hoverLayout->addWidget(reveal, 0, Qt::AlignTrailing);
        contentLayout->addWidget(userLine);
        return;
    }

    row->addStretch(1);
    contentLayout->addWidget(hover);
    column = new QWidget(hover);
    column->setAutoFillBackground(true);
    onThemeChange(column, [column = column](const AppTheme &now) {
        QPalette p = column->palette();
        p.setColor(QPalette::Window, now.pageBackground);
        column->setPalette(p);
    });
    columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    hoverLayout->addWidget(column);

    const VexarinTextStyle &medium = theme.text[VexarinTextTheme::BodyMedium];
    working = textLabel(medium.font, &TonalScheme::onSurfaceVariant, column);
    working->setText(context.strings.working());
    working->setVisible(false);
    columnLayout->addWidget(working);
    failure = textLabel(medium.font, &TonalScheme::error, column);
    failure->setText(context.strings.messageFailed());
    failure->setVisible(false);
    columnLayout->addWidget(failure);
    progress = new ThinProgress(column);
    progress->setVisible(false);
    columnLayout->addWidget(progress, 0, Qt::AlignLeading);

    const VexarinTextStyle &small = theme.text[VexarinTextTheme::BodySmall];
    receipt = textLabel(small.font, &TonalScheme::onSurfaceVariant, hover);
    receipt->setContentsMargins(0, 8, 0, 0);
    receipt->setVisible(false);
    hoverLayout->addWidget(receipt);
    toolsNote = textLabel(small.font, &TonalScheme::onSurfaceVariant, hover);
    toolsNote->setContentsMargins(0, 2, 0, 0);
    toolsNote->setText(context.strings.receiptToolsUnavailable());
    toolsNote->setVisible(false);
    hoverLayout->addWidget(toolsNote);
    hoverLayout->addWidget(reveal);
}

void MessageBubble::Private::recolour(const AppTheme &now)
{
    if (now.isDark == theme.isDark)
        return;
    theme = now;
    body.color = theme.colors.onSurface;
    markdownStyle.reset();
    // The answer keeps its parse; only its look is built again. The parts that follow the theme on their own
    // (labels, icons, the column, the thinking block) need nothing here.
    if (markdown)
        markdown->setMarkdownStyle(markdownSheet());
    if (chips) {
        const Message &m = q->m_inputs.message;
        const int at = columnLayout->indexOf(chips);
        delete chips;
        chips = makeChips(m, shownContent);
        columnLayout->insertWidget(at, chips);
    }
    refreshRow();
}

void MessageBubble::Private::applyKeys(const QString &id)
{
    for (int i = 0; i < ActionCount; ++i) {
        if (buttons[size_t(i)])
            buttons[size_t(i)]->setObjectName(QString::fromLatin1(kActions[size_t(i)].keyPrefix) + id);
    }
    if (userText)
        userText->setObjectName(QStringLiteral("user-bubble-") + id);
    if (editor)
        editor->setObjectName(QStringLiteral("edit-") + id);
    if (thinking)
        thinking->setObjectName(QStringLiteral("thinking-") + id);
    if (receipt)
        receipt->setObjectName(QStringLiteral("receipt-") + id);
    if (toolsNote)
        toolsNote->setObjectName(QStringLiteral("tools-unavailable-") + id);
    if (column)
        column->setObjectName(QStringLiteral("answer-") + id);
}

SourceChips *MessageBubble::Private::makeChips(const Message &m, const QString &answerText)
{
    auto *row = new SourceChips(m.id, m.sources, linkOpener(context), answerText, markdownSheet(), context.strings,
                                column);
    row->setExpandedStore(context.expandedSources);
    return row;
}

void MessageBubble::Private::update(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh)
{
    // An answer that the service names anew keeps its source row as the user left it.
    if (!old.message.id.isEmpty() && old.message.id != in.message.id
        && context.expandedSources->remove(old.message.id))
        context.expandedSources->insert(in.message.id);
    const bool rebuilt = fresh || role != in.message.role;
    if (rebuilt)
        build(in.message.role);
    if (role == MessageRole::user)
        updateUser(old, in, rebuilt);
    else
        updateAnswer(old, in, rebuilt);
    if (rebuilt || old.message.id != in.message.id)
        applyKeys(in.message.id);
    if (rebuilt || old.readAloud != in.readAloud)
        followSpeaker(in.message.role == MessageRole::assistant ? &speaker() : nullptr);

    const Offers next = offersFor(in, ThinkingSplit {.content = shownContent});
    bool any = false;
    for (int i = 0; i < ActionCount; ++i) {
        any = any || next[size_t(i)];
        if (buttons[size_t(i)] && (rebuilt || next[size_t(i)] != offers[size_t(i)]))
            buttons[size_t(i)]->setVisible(next[size_t(i)]);
    }
    offers = next;
    reveal->setVisible(any && !editor);
    refreshRow();
}

void MessageBubble::Private::updateUser(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh)
{
    if (in.editing && !editor) {
        editor = new MessageEditor(
            in.editDraft.value_or(in.message.content),
            [this] {
                if (q->m_inputs.onCancelEdit)
                    q->m_inputs.onCancelEdit();
            },
            [this](const QString &text) {
                if (q->m_inputs.onSubmitEdit)
                    q->m_inputs.onSubmitEdit(text);
            },
            body, context.strings, content);
        editor->setObjectName(QStringLiteral("edit-") + in.message.id);
        content->layout()->addWidget(editor);
        userLine->setVisible(false);
        editor->show();
    } else if (!in.editing && editor) {
        delete editor;
        editor = nullptr;
        userLine->setVisible(true);
    }
    if (fresh || old.message.content != in.message.content) {
        userText->setPlain(in.message.content);
        userText->setMaximumWidth(std::max(1, int(q->width() * kMaxUserShare)));
    }
}

void MessageBubble::Private::setStatus(QWidget *next)
{
    if (status == next)
        return;
    // A view the body no longer hands over is let go of, unless another bubble took it meanwhile.
    if (status && status->parentWidget() == column) {
        status->hide();
        status->setParent(nullptr);
        status->deleteLater();
    }
    status = next;
    if (next) {
        columnLayout->insertWidget(0, next);
        next->show();
    }
}

void MessageBubble::Private::updateAnswer(const MessageBubbleInputs &old, const MessageBubbleInputs &in, bool fresh)
{
    const Message &m = in.message;
    const ThinkingSplit split = ThinkingSplit::of(m.content);
    setStatus(in.status.data());

    int place = status ? 1 : 0;
    if (split.thinking) {
        const bool live = split.unclosed && in.isCurrent;
        if (!thinking) {
            thinking = new ThinkingBlock(*split.thinking, live, theme, context.strings, column);
            thinking->setObjectName(QStringLiteral("thinking-") + m.id);
            columnLayout->insertWidget(place, thinking);
        } else if (thinking->text() != *split.thinking || thinking->live() != live) {
            thinking->setContent(*split.thinking, live);
        }
        ++place;
    } else if (thinking) {
        delete thinking;
        thinking = nullptr;
    }

    if (!split.content.isEmpty()) {
        if (markdown && markdownSources != m.sources) {
            // Citations are linked when the view is made: new sources need a new view.
            delete markdown;
            markdown = nullptr;
        }
        if (!markdown) {
            markdown = new AssistantMarkdownView(markdownSheet(), m.sources, context, column);
            markdownSources = m.sources;
            columnLayout->insertWidget(place, markdown);
        }
        if (markdown->text() != split.content)
            markdown->setText(split.content);
    } else if (markdown) {
        delete markdown;
        markdown = nullptr;
        markdownSources.clear();
    }
    working->setVisible(split.content.isEmpty() && in.isCurrent && !status && !split.thinking);

    if (m.files.isEmpty()) {
        delete images;
        images = nullptr;
    } else if (!images) {
        images = new GeneratedImages(m.files, in.fileBytes, column);
        images->setStrings(context.strings);
        columnLayout->insertWidget(columnLayout->indexOf(working) + 1, images);
    } else if (old.message.files != m.files) {
        images->setFiles(m.files);
    }

    if (m.sources.isEmpty()) {
        delete chips;
        chips = nullptr;
    } else if (!chips || fresh || old.message.sources != m.sources || shownContent != split.content) {
        delete chips;
        chips = makeChips(m, split.content);
        columnLayout->insertWidget(columnLayout->indexOf(failure), chips);
    }
    shownContent = split.content;

    failure->setVisible(m.status == MessageStatus::error && m.content.isEmpty());
    progress->setVisible(in.isCurrent && !m.content.isEmpty());

    if (fresh || old.message.receipt != m.receipt) {
        receipt->setVisible(m.receipt.has_value());
        if (m.receipt)
            receipt->setText(receiptLine(context.strings, *m.receipt));
        toolsNote->setVisible(m.receipt && m.receipt->toolsUnavailable);
    }
}

void MessageBubble::Private::followSpeaker(ReadAloudController *next)
{
    if (followed == next)
        return;
    QObject::disconnect(speakerConnection);
    followed = next;
    if (next)
        speakerConnection = QObject::connect(next, &ReadAloudController::changed, q, [this] { refreshRow(); });
}

void MessageBubble::Private::refreshRow()
{
    if (!reveal)
        return;
    const bool isSpeaking = speaking();
    // Runs on every change of the chat: a button given an icon asks its bubble and the list for a
    // new layout, so only a new look is set.
    const std::pair<bool, QRgb> look {isSpeaking, theme.colors.onSurfaceVariant.rgba()};
    if (QToolButton *read = buttons[ReadAloud]; read && readLook != look) {
        readLook = look;
        read->setIcon(sharedIcon(isSpeaking ? LineIcon::StopCircle : LineIcon::Speaker, theme.colors.onSurfaceVariant));
        read->setToolTip(tooltipOf(ReadAloud, context.strings, isSpeaking));
    }
    reveal->setShown(hover->shown() || isSpeaking);
}

void MessageBubble::Private::press(Action action)
{
    const MessageBubbleInputs &in = q->m_inputs;
    switch (action) {
    case Copy:
        copyToClipboard(q, context.strings, shownContent);
        break;
    case ReadAloud:
        (void)speaker().toggle(in.message.id, shownContent);
        break;
    case SaveImage:
        (void)saveAsImage(column, context.strings);
        break;
    case RetryStronger:
        if (in.onRetryStronger)
            in.onRetryStronger();
        break;
    case Regenerate:
        if (in.onRegenerate)
            in.onRegenerate();
        break;
    case Fork:
        if (in.onFork)
            in.onFork();
        break;
    case Undo:
        if (in.onUndo)
            in.onUndo();
        break;
    case Edit:
        if (in.onEdit)
            in.onEdit();
        break;
    case ActionCount:
        break;
    }
}

MessageBubble::MessageBubble(QWidget *parent) : MessageBubble(AnswerContext(), parent) { }

MessageBubble::MessageBubble(AnswerContext context, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(this, std::move(context)))
{
}

MessageBubble::~MessageBubble()
{
    // The parts call back into d: they go while it still exists.
    QObject::disconnect(d->speakerConnection);
    d->clear();
}

void MessageBubble::setInputs(MessageBubbleInputs inputs)
{
    const bool fresh = !d->role;
    MessageBubbleInputs old = std::exchange(m_inputs, std::move(inputs));
    d->update(old, m_inputs, fresh);
}

QWidget *MessageBubble::answerColumn() const
{
    return d->column;
}

bool MessageBubble::actionsShown() const
{
    return d->reveal && d->reveal->isVisible() && d->reveal->shown();
}

void MessageBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (d->userText)
        d->userText->setMaximumWidth(std::max(1, int(width() * kMaxUserShare)));
}

} // namespace lumaroq
