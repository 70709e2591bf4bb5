#include "vexarin_ai/features/chat/chat_message_list.h"

#include "vexarin_ai/features/chat/chat_column_insets.h"
#include "vexarin_ai/features/chat/thinking_split.h"
#include "vexarin_ai/ui/house_style.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumaroq {

namespace {

constexpr int padding = 24;
constexpr int gap = 24;

// The selected messages' tint, over the bubbles; pointer events pass through.
class SelectionOverlay : public QWidget {
public:
    explicit SelectionOverlay(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("message-selection"));
    }
    QList<QRect> rects;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor tint = HouseStyle::themeOf(this).colors.primary;
        tint.setAlphaF(0.16);
        for (const QRect &r : rects)
            p.fillRect(r, tint);
    }
};

} // namespace

ChatMessageList::ChatMessageList(AnswerContext context, QWidget *parent)
    : QScrollArea(parent), m_context(std::move(context)), m_canvas(new QWidget), m_overlay(nullptr),
      m_toEnd(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("message-list"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    m_canvas->installEventFilter(this);
    setWidget(m_canvas);
    m_overlay = new SelectionOverlay(m_canvas);
    m_overlay->hide();
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { emit scrolled(); });

    m_toEnd->setDuration(200);
    m_toEnd->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_toEnd, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end may have moved while the animation ran: aim at where it is now at the last step.
        const int target = m_toEnd->currentTime() >= m_toEnd->duration() ? verticalScrollBar()->maximum()
                                                                         : value.toInt();
        verticalScrollBar()->setValue(target);
    });
    qApp->installEventFilter(this);
}

ChatMessageList::~ChatMessageList()
{
    qApp->removeEventFilter(this);
}

void ChatMessageList::setRows(QList<MessageBubbleInputs> rows)
{
    QHash<QString, Row> old;
    for (Row &row : m_rows)
        old.insert(row.inputs.message.id, row);
    QList<Row> next;
    next.reserve(rows.size());
    const QString anchorId = m_anchor >= 0 && m_anchor < m_rows.size() ? m_rows[m_anchor].inputs.message.id : QString();
    const QString extentId = m_extent >= 0 && m_extent < m_rows.size() ? m_rows[m_extent].inputs.message.id : QString();
    for (MessageBubbleInputs &inputs : rows) {
        Row row;
        if (auto it = old.find(inputs.message.id); it != old.end()) {
            row = *it;
            old.erase(it);
        }
        row.inputs = std::move(inputs);
        if (row.bubble)
            row.bubble->setInputs(row.inputs);
        next.append(std::move(row));
    }
    for (const Row &gone : old) {
        if (gone.bubble)
            gone.bubble->deleteLater(), gone.bubble->hide();
    }
    m_rows = std::move(next);
    m_index.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].inputs.message.id, i);
    m_anchor = m_index.value(anchorId, -1);
    m_extent = m_index.value(extentId, -1);
    if (m_anchor < 0 || m_extent < 0)
        m_anchor = m_extent = -1;
    relayout();
}

MessageBubble *ChatMessageList::bubble(const QString &messageId) const
{
    const int i = m_index.value(messageId, -1);
    return i >= 0 ? m_rows[i].bubble : nullptr;
}

QList<MessageBubble *> ChatMessageList::bubbles() const
{
    QList<MessageBubble *> out;
    for (const Row &row : m_rows) {
        if (row.bubble)
            out.append(row.bubble);
    }
    return out;
}

int ChatMessageList::rowTop(const QString &messageId) const
{
    const int i = m_index.value(messageId, -1);
    return i >= 0 ? m_rows[i].top : -1;
}

bool ChatMessageList::laidOut() const
{
    return m_layoutWidth > 0 && viewport()->height() > 0;
}

bool ChatMessageList::nearEnd(int slack) const
{
    if (!laidOut())
        return true;
    const QScrollBar *bar = verticalScrollBar();
    return bar->maximum() - bar->value() <= slack;
}

bool ChatMessageList::atEnd() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ChatMessageList::jumpToEnd()
{
    m_toEnd->stop();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ChatMessageList::animateToEnd()
{
    m_toEnd->stop();
    m_toEnd->setStartValue(verticalScrollBar()->value());
    m_toEnd->setEndValue(verticalScrollBar()->maximum());
    m_toEnd->start();
}

bool ChatMessageList::animating() const
{
    return m_toEnd->state() == QAbstractAnimation::Running;
}

int ChatMessageList::columnWidth() const
{
    const QMargins insets = chatColumnInsets(viewport()->width());
    return std::max(1, viewport()->width() - insets.left() - insets.right());
}

int ChatMessageList::columnLeft() const
{
    return chatColumnInsets(viewport()->width()).left();
}

int ChatMessageList::measure(MessageBubble *bubble, int width) const
{
    if (bubble->hasHeightForWidth())
        return std::max(1, bubble->heightForWidth(width));
    return std::max(1, bubble->sizeHint().height());
}

int ChatMessageList::estimate(const Message &message, int width) const
{
    // About eight pixels a character and 22 a line, plus the bubble's frame and actions; a placeholder
    // only has to be near enough that scrolling towards it feels steady.
    const int perLine = std::max(10, width / 8);
    const int lines = std::max<qsizetype>(1, message.content.size() / perLine + message.content.count(QLatin1Char('\n')));
    return message.role == MessageRole::user ? 24 + int(lines) * 22 : 56 + int(lines) * 22;
}

void ChatMessageList::relayout()
{
    if (m_realising) {
        m_relayoutPending = true;
        return;
    }
    const int width = columnWidth();
    const bool widthChanged = width != m_layoutWidth;
    m_layoutWidth = viewport()->width() > 0 ? width : -1;
    QScrollBar *bar = verticalScrollBar();

    for (int pass = 0; pass < 4; ++pass) {
        // What is seen stays in place when rows above it change height: remember the first row in view.
        const int value = bar->value();
        const int first = rowAt(value);
        const int offset = first >= 0 ? value - m_rows[first].top : 0;

        int y = padding;
        for (Row &row : m_rows) {
            if (row.bubble) {
                row.height = measure(row.bubble, width);
                row.measured = true;
            } else if (!row.measured || widthChanged) {
                if (!row.measured)
                    row.height = estimate(row.inputs.message, width);
            }
            row.top = y;
            y += row.height + gap;
        }
        const int total = m_rows.isEmpty() ? 2 * padding : y - gap + padding;
        m_canvas->resize(viewport()->width(), total);
        if (first >= 0 && first < m_rows.size() && !atEnd())
            bar->setValue(m_rows[first].top + offset);

        m_relayoutPending = false;
        realise();
        if (!m_relayoutPending)
            break;
    }
    updateSelectionOverlay();
}

void ChatMessageList::realise()
{
    m_realising = true;
    const int width = columnWidth();
    const int left = columnLeft();
    const int view = std::max(1, viewport()->height());
    const int value = verticalScrollBar()->value();
    const int makeFrom = value - view, makeTo = value + 2 * view;
    const int keepFrom = value - 2 * view, keepTo = value + 3 * view;
    QWidget *focused = QApplication::focusWidget();
    for (Row &row : m_rows) {
        const int top = row.top, bottom = row.top + row.height;
        const bool near = bottom >= makeFrom && top <= makeTo;
        if (!row.bubble && near) {
            row.bubble = new MessageBubble(m_context, m_canvas);
            row.bubble->setInputs(row.inputs);
            const int height = measure(row.bubble, width);
            if (height != row.height || !row.measured)
                m_relayoutPending = m_relayoutPending || height != row.height;
            row.height = height;
            row.measured = true;
            row.bubble->setGeometry(left, top, width, height);
            row.bubble->show();
        } else if (row.bubble && (bottom < keepFrom || top > keepTo)
                   && !(focused && row.bubble->isAncestorOf(focused))) {
            // Far away: only its height stays.
            row.bubble->hide();
            row.bubble->deleteLater();
            row.bubble = nullptr;
        } else if (row.bubble) {
            const int height = measure(row.bubble, width);
            if (height != row.height)
                m_relayoutPending = true;
            row.bubble->setGeometry(left, top, width, height);
        }
    }
    m_overlay->raise();
    m_realising = false;
}

int ChatMessageList::rowAt(int contentY) const
{
    if (m_rows.isEmpty())
        return -1;
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), contentY,
                               [](int y, const Row &row) { return y < row.top; });
    if (it == m_rows.begin())
        return 0;
    return int(std::distance(m_rows.begin(), it)) - 1;
}

void ChatMessageList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const bool wasAtEnd = atEnd();
    relayout();
    if (wasAtEnd)
        jumpToEnd();
}

void ChatMessageList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (!m_realising && dy != 0) {
        realise();
        if (m_relayoutPending)
            relayout();
    }
    emit scrolled();
}

bool ChatMessageList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        // A bubble's size hint changed (an answer grew, an image came): measure again on the next pass.
        if (event->type() == QEvent::LayoutRequest && !m_realising) {
            relayout();
            return true;
        }
        return QScrollArea::eventFilter(watched, event);
    }
    // Every event of the application passes here: only mouse events inside the list are looked at.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (widget == m_canvas || m_canvas->isAncestorOf(widget)))
            return handleSelectionEvent(widget, event);
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ChatMessageList::handleSelectionEvent(QWidget *, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = m_canvas->mapFromGlobal(mouse->globalPosition().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressAt = at;
        m_pressRow = rowAt(at.y());
        m_dragging = false;
        if (m_anchor >= 0)
            clearSelection();
        return false;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton) || m_pressRow < 0)
            return false;
        if (!m_dragging && (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_dragging = true;
        m_anchor = m_pressRow;
        m_extent = std::clamp(rowAt(at.y()), 0, int(m_rows.size()) - 1);
        updateSelectionOverlay();
        // Near the edges the list scrolls under the pointer.
        if (const int y = viewport()->mapFromGlobal(mouse->globalPosition().toPoint()).y(); y < 0 || y > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (y < 0 ? -20 : 20));
        return true;
    case QEvent::MouseButtonRelease:
        m_pressRow = -1;
        if (!m_dragging)
            return false;
        m_dragging = false;
        setFocus(Qt::MouseFocusReason);
        return true;
    default:
        return false;
    }
}

void ChatMessageList::updateSelectionOverlay()
{
    auto *overlay = static_cast<SelectionOverlay *>(m_overlay);
    overlay->rects.clear();
    for (int i : [&] {
             QList<int> rows;
             if (m_anchor >= 0)
                 for (int r = std::min(m_anchor, m_extent); r <= std::max(m_anchor, m_extent); ++r)
                     rows.append(r);
             return rows;
         }()) {
        const Row &row = m_rows[i];
        overlay->rects.append(QRect(columnLeft() - 8, row.top - 4, columnWidth() + 16, row.height + 8));
    }
    overlay->setGeometry(m_canvas->rect());
    overlay->setVisible(!overlay->rects.isEmpty());
    overlay->raise();
    overlay->update();
}

QStringList ChatMessageList::selectedIds() const
{
    QStringList ids;
    if (m_anchor < 0)
        return ids;
    for (int r = std::min(m_anchor, m_extent); r <= std::max(m_anchor, m_extent); ++r)
        ids.append(m_rows[r].inputs.message.id);
    return ids;
}

QString ChatMessageList::selectedText() const
{
    QStringList parts;
    for (const QString &id : selectedIds()) {
        const Message &message = m_rows[m_index.value(id)].inputs.message;
        const QString text = message.role == MessageRole::user ? message.content
                                                               : ThinkingSplit::of(message.content).content;
        if (!text.trimmed().isEmpty())
            parts.append(text.trimmed());
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ChatMessageList::selectAll()
{
    if (m_rows.isEmpty())
        return;
    m_anchor = 0;
    m_extent = int(m_rows.size()) - 1;
    updateSelectionOverlay();
}

void ChatMessageList::clearSelection()
{
    m_anchor = m_extent = -1;
    updateSelectionOverlay();
}

void ChatMessageList::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void ChatMessageList::contextMenuEvent(QContextMenuEvent *event)
{
    // The toolkit's own words, in the UI's language.
    QMenu menu(this);
    QAction *copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copy->setObjectName(QStringLiteral("message-list-copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!selectedIds().isEmpty());
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    QAction *all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    connect(all, &QAction::triggered, this, [this] { selectAll(); });
    menu.exec(event->globalPos());
    event->accept();
}

void ChatMessageList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && !selectedIds().isEmpty()) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

} // namespace lumaroq
