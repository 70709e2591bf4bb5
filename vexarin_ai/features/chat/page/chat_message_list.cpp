#include "vexarin_ai/features/chat/page/chat_message_list.h"

#include "vexarin_ai/features/chat/page/chat_column_insets.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/message/thinking_split.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumaroq {

namespace {

constexpr int padding = 24;
constexpr int gap = 24;

// Controls of their own under the pointer: a press there is theirs, never the start of a selection.
bool interactive(QWidget *widget, const QWidget *stop)
{
    for (QWidget *w = widget; w && w != stop; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            return true;
    }
    return false;
}

constexpr int kAfterAll = std::numeric_limits<int>::max();

// The content is the same text: held once for both, or both empty.
bool sharesContent(const Message &a, const Message &b)
{
    return a.content.size() == b.content.size() && (a.content.isEmpty() || a.content.constData() == b.content.constData());
}

template <typename T>
bool sameList(const QList<T> &a, const QList<T> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

// Cheaper than comparing: a row holds a copy of the controller's message, and text and lists held
// by both cannot have changed since, as changing them makes a copy of their own.
bool sameMessage(const Message &a, const Message &b)
{
    return a.id.constData() == b.id.constData() && sharesContent(a, b) && a.role == b.role && a.status == b.status
        && a.taskId == b.taskId && a.receipt == b.receipt && a.canRetryStronger == b.canRetryStronger
        && a.createdAt == b.createdAt && sameList(a.files, b.files) && sameList(a.sources, b.sources);
}

} // namespace

ChatMessageList::ChatMessageList(AnswerContext context, QWidget *parent)
    : QScrollArea(parent), m_context(std::move(context)), m_canvas(new QWidget), m_toEnd(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("message-list"));
    // One store for the bubbles of this list: a bubble made again after a scroll shows its answer's
    // sources as the user left them.
    if (!m_context.expandedSources)
        m_context.expandedSources = std::make_shared<QSet<QString>>();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    m_canvas->installEventFilter(this);
    setWidget(m_canvas);
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { emit scrolled(); });

    m_toEnd->setDuration(200);
    m_toEnd->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_toEnd, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end may have moved while the animation ran: aim at where it is now at the last step.
        const bool last = m_toEnd->currentTime() >= m_toEnd->duration();
        scrollOwnTo(last ? verticalScrollBar()->maximum() : value.toInt());
        if (last)
            m_pinned = true;
    });
    qApp->installEventFilter(this);
}

ChatMessageList::~ChatMessageList()
{
    qApp->removeEventFilter(this);
}

void ChatMessageList::setRows(const QList<Message> &messages, InputsOf inputsOf)
{
    m_inputsOf = std::move(inputsOf);
    bool sameIds = messages.size() == m_rows.size();
    for (qsizetype i = 0; sameIds && i < messages.size(); ++i)
        sameIds = m_rows[i].message.id == messages[i].id;
    if (sameIds) {
        // The usual change (an answer grows, a flag moves): the rows stay, the changed ones are taken.
        for (qsizetype i = 0; i < messages.size(); ++i) {
            Row &row = m_rows[i];
            if (!sameMessage(row.message, messages[i])) {
                if (!sharesContent(row.message, messages[i])) {
                    row.characters = -1;
                    if (!row.measured)
                        moved(int(i));
                }
                row.message = messages[i];
            }
            if (row.bubble)
                row.bubble->setInputs(m_inputsOf(row.message));
        }
        relayout();
        return;
    }

    QHash<QString, Row> old;
    for (Row &row : m_rows)
        old.insert(row.message.id, row);
    QList<Row> next;
    next.reserve(messages.size());
    const auto idOf = [this](const TextPoint &point) {
        return point.row >= 0 && point.row < m_rows.size() ? m_rows[point.row].message.id : QString();
    };
    const QString anchorId = idOf(m_anchor), extentId = idOf(m_extent), pressId = idOf(m_pressPoint);
    QList<int> made;
    for (const Message &message : messages) {
        Row row;
        if (auto it = old.find(message.id); it != old.end()) {
            row = *it;
            old.erase(it);
        }
        if (!sharesContent(row.message, message))
            row.characters = -1;
        row.message = message;
        if (row.bubble)
            made.append(int(next.size()));
        next.append(std::move(row));
    }
    // The new rows are in place before any bubble is touched: hiding one or giving it its inputs
    // may lay the list out again from inside.
    m_rows = std::move(next);
    m_made = std::move(made);
    moved(0);
    m_index.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].message.id, i);
    m_anchor.row = m_index.value(anchorId, -1);
    m_extent.row = m_index.value(extentId, -1);
    m_pressPoint.row = m_index.value(pressId, -1);
    if (m_anchor.row < 0 || m_extent.row < 0)
        m_anchor = m_extent = TextPoint();
    for (const Row &gone : old) {
        if (gone.bubble)
            gone.bubble->deleteLater(), gone.bubble->hide();
    }
    for (int i : QList<int>(m_made)) {
        if (m_rows[i].bubble)
            m_rows[i].bubble->setInputs(m_inputsOf(m_rows[i].message));
    }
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
    for (int i : m_made)
        out.append(m_rows[i].bubble);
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
    scrollOwnTo(verticalScrollBar()->maximum());
    m_pinned = true;
}

void ChatMessageList::scrollOwnTo(int value)
{
    ++m_ownScroll;
    verticalScrollBar()->setValue(value);
    --m_ownScroll;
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

int ChatMessageList::estimate(Row &row, int width) const
{
    // About eight pixels a character and 22 a line, plus the bubble's frame and actions; a placeholder
    // only has to be near enough that scrolling towards it feels steady.
    const Message &message = row.message;
    if (row.characters < 0) {
        row.characters = int(message.content.size());
        row.newlines = int(message.content.count(QLatin1Char('\n')));
    }
    const int perLine = std::max(10, width / 8);
    const int lines = std::max(1, row.characters / perLine + row.newlines);
    return message.role == MessageRole::user ? 24 + lines * 22 : 56 + lines * 22;
}

void ChatMessageList::relayout()
{
    if (m_realising || m_relayouting) {
        m_relayoutPending = true;
        return;
    }
    m_relayouting = true;
    ++m_ownScroll;
    const int width = columnWidth();
    const int layoutWidth = viewport()->width() > 0 ? width : -1;
    if (layoutWidth != m_layoutWidth)
        moved(0);
    m_layoutWidth = layoutWidth;
    QScrollBar *bar = verticalScrollBar();

    for (int pass = 0; pass < 4; ++pass) {
        // Scrolled away from the end, what is seen stays in place when rows above it change height:
        // remember the first row in view, by the tops it was placed at.
        const int value = bar->value();
        const int first = rowAt(value);
        const int offset = first >= 0 ? value - m_rows[first].top : 0;

        for (int i : m_made) {
            Row &row = m_rows[i];
            const int height = measure(row.bubble, width);
            if (height != row.height)
                moved(i);
            row.height = height;
            row.measured = true;
        }
        if (m_placeFrom < m_rows.size()) {
            int y = m_placeFrom == 0 ? padding : m_rows[m_placeFrom - 1].top + m_rows[m_placeFrom - 1].height + gap;
            for (qsizetype i = m_placeFrom; i < m_rows.size(); ++i) {
                Row &row = m_rows[i];
                if (!row.measured)
                    row.height = estimate(row, width);
                row.top = y;
                y += row.height + gap;
            }
        }
        m_placeFrom = int(m_rows.size());
        const int total = m_rows.isEmpty() ? 2 * padding : m_rows.last().top + m_rows.last().height + padding;
        m_canvas->resize(viewport()->width(), total);
        if (m_pinned)
            bar->setValue(bar->maximum());
        else if (first >= 0 && first < m_rows.size())
            bar->setValue(m_rows[first].top + offset);

        m_relayoutPending = false;
        realise();
        if (!m_relayoutPending)
            break;
    }
    // A list that finds itself at its end without being brought there (all of it fits, or what was seen
    // moved down to the end) keeps to it through the next change, however much that lengthens it.
    if (atEnd())
        m_pinned = true;
    --m_ownScroll;
    m_relayouting = false;
    if (hasSelection() || m_painted)
        paintSelection();
}

void ChatMessageList::makeBubble(int index, int left, int width)
{
    Row &row = m_rows[index];
    row.bubble = new MessageBubble(m_context, m_canvas);
    row.bubble->setInputs(m_inputsOf ? m_inputsOf(row.message) : MessageBubbleInputs {.message = row.message});
    const int height = measure(row.bubble, width);
    if (height != row.height) {
        m_relayoutPending = true;
        moved(index);
    }
    row.height = height;
    row.measured = true;
    row.bubble->setGeometry(left, row.top, width, height);
    row.bubble->show();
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
    QList<int> made;
    made.reserve(m_made.size() + 8);
    for (int i : std::as_const(m_made)) {
        Row &row = m_rows[i];
        const int top = row.top, bottom = row.top + row.height;
        if ((bottom < keepFrom || top > keepTo) && !(focused && row.bubble->isAncestorOf(focused))) {
            // Far away: only its height stays.
            row.bubble->hide();
            row.bubble->deleteLater();
            row.bubble = nullptr;
            continue;
        }
        const int height = measure(row.bubble, width);
        if (height != row.height)
            m_relayoutPending = true;
        row.bubble->setGeometry(left, top, width, height);
        made.append(i);
    }
    if (!m_rows.isEmpty()) {
        const int from = rowAt(makeFrom), to = rowAt(makeTo);
        for (int i = from; i <= to; ++i) {
            const Row &row = m_rows[i];
            if (!row.bubble && row.top + row.height >= makeFrom && row.top <= makeTo) {
                makeBubble(i, left, width);
                made.append(i);
            }
        }
    }
    std::sort(made.begin(), made.end());
    m_made = std::move(made);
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
    relayout();
}

void ChatMessageList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // A scroll of the user's (wheel, bar, keys, a drag past the edge) decides whether the list keeps to its end.
    if (!m_ownScroll && !animating()) {
        m_pinned = atEnd();
        ++m_userScrolls;
    }
    if (!m_realising && !m_relayouting && dy != 0) {
        realise();
        if (m_relayoutPending)
            relayout();
        else if (hasSelection())
            paintSelection();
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
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove
        || type == QEvent::MouseButtonRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (widget == m_canvas || m_canvas->isAncestorOf(widget)))
            return handleSelectionEvent(widget, event);
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ChatMessageList::handleSelectionEvent(QWidget *target, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = m_canvas->mapFromGlobal(mouse->globalPosition().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressing = false;
        if (mouse->button() != Qt::LeftButton || interactive(target, m_canvas))
            return false;
        if ((mouse->modifiers() & Qt::ShiftModifier) && hasSelection()) {
            // Shift+click moves the selection's far end here, and a drag goes on from it.
            m_extent = pointAt(at);
            m_pressing = m_dragging = true;
            paintSelection();
            setFocus(Qt::MouseFocusReason);
            return true;
        }
        m_pressAt = at;
        m_pressPoint = pointAt(at);
        m_pressing = true;
        m_dragging = false;
        if (hasSelection() || m_painted)
            clearSelection();
        return false;
    case QEvent::MouseButtonDblClick: {
        if (mouse->button() != Qt::LeftButton || interactive(target, m_canvas))
            return false;
        const TextPoint point = pointAt(at);
        const QList<SelectableText *> texts = textsOf(point.row);
        if (point.text >= texts.size())
            return false;
        const auto [from, to] = texts[point.text]->wordAt(point.position);
        if (from >= to)
            return false;
        m_anchor = {point.row, point.text, from};
        m_extent = {point.row, point.text, to};
        m_pressing = m_dragging = false;
        paintSelection();
        setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton) || !m_pressing)
            return false;
        if (!m_dragging && (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        if (!m_dragging) {
            m_dragging = true;
            m_anchor = m_pressPoint;
        }
        // Near the edges the list scrolls under the pointer.
        if (const int y = viewport()->mapFromGlobal(mouse->globalPosition().toPoint()).y(); y < 0 || y > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (y < 0 ? -20 : 20));
        m_extent = pointAt(m_canvas->mapFromGlobal(mouse->globalPosition().toPoint()));
        paintSelection();
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !m_pressing)
            return false;
        m_pressing = false;
        if (!m_dragging)
            return false;
        m_dragging = false;
        setFocus(Qt::MouseFocusReason);
        return true;
    default:
        return false;
    }
}

bool ChatMessageList::hasSelection() const
{
    return m_anchor.row >= 0 && m_extent.row >= 0 && m_anchor != m_extent;
}

std::pair<ChatMessageList::TextPoint, ChatMessageList::TextPoint> ChatMessageList::ordered() const
{
    return m_anchor <= m_extent ? std::pair {m_anchor, m_extent} : std::pair {m_extent, m_anchor};
}

QList<SelectableText *> ChatMessageList::textsOf(int row) const
{
    QList<SelectableText *> texts;
    if (row < 0 || row >= m_rows.size() || !m_rows[row].bubble)
        return texts;
    MessageBubble *bubble = m_rows[row].bubble;
    QList<std::pair<QPoint, SelectableText *>> placed;
    for (QWidget *widget : bubble->findChildren<QWidget *>()) {
        if (auto *text = dynamic_cast<SelectableText *>(widget); text && widget->isVisibleTo(bubble))
            placed.append({widget->mapTo(bubble, QPoint()), text});
    }
    // Reading order: top to bottom, then along the line (the cells of a table row).
    const bool rtl = bubble->layoutDirection() == Qt::RightToLeft;
    std::stable_sort(placed.begin(), placed.end(), [rtl](const auto &a, const auto &b) {
        if (a.first.y() != b.first.y())
            return a.first.y() < b.first.y();
        return rtl ? a.first.x() > b.first.x() : a.first.x() < b.first.x();
    });
    for (const auto &[where, text] : placed)
        texts.append(text);
    return texts;
}

ChatMessageList::TextPoint ChatMessageList::pointAt(QPoint canvasPoint) const
{
    if (m_rows.isEmpty())
        return {};
    const int row = std::clamp(rowAt(canvasPoint.y()), 0, int(m_rows.size()) - 1);
    const QList<SelectableText *> texts = textsOf(row);
    if (texts.isEmpty()) {
        // A placeholder or a message without text: before it when above its top, else after it.
        return {row, canvasPoint.y() < m_rows[row].top ? 0 : kAfterAll, canvasPoint.y() < m_rows[row].top ? 0 : kAfterAll};
    }
    MessageBubble *bubble = m_rows[row].bubble;
    const QPoint local = bubble->mapFrom(m_canvas, canvasPoint);
    // The text whose lines are at this height (the nearest sideways of several); else the end of the last one above.
    int best = -1, bestDistance = std::numeric_limits<int>::max(), lastAbove = -1;
    for (int i = 0; i < texts.size(); ++i) {
        QWidget *widget = texts[i]->textWidget();
        const QRect r(widget->mapTo(bubble, QPoint()), widget->size());
        if (local.y() >= r.top() && local.y() <= r.bottom()) {
            const int distance = local.x() < r.left() ? r.left() - local.x() : local.x() > r.right() ? local.x() - r.right() : 0;
            if (distance < bestDistance)
                best = i, bestDistance = distance;
        } else if (r.top() <= local.y()) {
            lastAbove = i;
        }
    }
    if (best >= 0) {
        QWidget *widget = texts[best]->textWidget();
        return {row, best, texts[best]->positionAt(widget->mapFrom(bubble, local))};
    }
    if (lastAbove >= 0)
        return {row, lastAbove, texts[lastAbove]->textLength()};
    return {row, 0, 0};
}

std::pair<int, int> ChatMessageList::rangeIn(int row, int text, int length) const
{
    if (!hasSelection())
        return {0, 0};
    const auto [start, end] = ordered();
    if (TextPoint {row, text, length} < start || TextPoint {row, text, 0} > end)
        return {0, 0};
    const int from = start.row == row && start.text == text ? std::min(start.position, length) : 0;
    const int to = end.row == row && end.text == text ? std::min(end.position, length) : length;
    return {from, std::max(from, to)};
}

void ChatMessageList::paintSelection()
{
    bool painted = false;
    for (int r : std::as_const(m_made)) {
        const QList<SelectableText *> texts = textsOf(r);
        for (int t = 0; t < texts.size(); ++t) {
            const auto [from, to] = rangeIn(r, t, texts[t]->textLength());
            texts[t]->setSelectedRange(from, to);
            painted = painted || from < to;
        }
    }
    m_painted = painted;
}

QStringList ChatMessageList::selectedIds() const
{
    QStringList ids;
    if (!hasSelection())
        return ids;
    const auto [start, end] = ordered();
    for (int r = start.row; r <= end.row; ++r)
        ids.append(m_rows[r].message.id);
    return ids;
}

QString ChatMessageList::selectedText() const
{
    QStringList parts;
    if (!hasSelection())
        return {};
    const auto [start, end] = ordered();
    for (int r = start.row; r <= end.row; ++r) {
        const Row &row = m_rows[r];
        if (!row.bubble) {
            // Far away, no bubble: the message counts whole.
            const Message &message = row.message;
            const QString text = message.role == MessageRole::user ? message.content
                                                                   : ThinkingSplit::of(message.content).content;
            if (!text.trimmed().isEmpty())
                parts.append(text.trimmed());
            continue;
        }
        const QList<SelectableText *> texts = textsOf(r);
        for (int t = 0; t < texts.size(); ++t) {
            const auto [from, to] = rangeIn(r, t, texts[t]->textLength());
            const QString piece = texts[t]->textOf(from, to).trimmed();
            if (!piece.isEmpty())
                parts.append(piece);
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ChatMessageList::selectAll()
{
    if (m_rows.isEmpty())
        return;
    m_anchor = {0, 0, 0};
    m_extent = {int(m_rows.size()) - 1, kAfterAll, kAfterAll};
    paintSelection();
}

void ChatMessageList::selectText(SelectableText &text, int from, int to)
{
    if (from >= to) {
        clearSelection();
        return;
    }
    for (int r : std::as_const(m_made)) {
        const int t = int(textsOf(r).indexOf(&text));
        if (t < 0)
            continue;
        m_anchor = {r, t, from};
        m_extent = {r, t, to};
        paintSelection();
        return;
    }
}

void ChatMessageList::clearSelection()
{
    m_anchor = m_extent = TextPoint();
    paintSelection();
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
    copy->setEnabled(!selectedText().isEmpty());
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    QAction *all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    connect(all, &QAction::triggered, this, [this] { selectAll(); });
    menu.exec(event->globalPos());
    event->accept();
}

void ChatMessageList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelection()) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    // The scroll area pages and steps, but leaves the ends to a text view's caret; here they are the
    // conversation's ends.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        m_toEnd->stop();
        if (event->key() == Qt::Key_Home)
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        else
            jumpToEnd(); // held there while the heights above become known
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

} // namespace lumaroq
