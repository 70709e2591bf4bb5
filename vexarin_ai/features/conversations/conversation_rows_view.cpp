#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include "vexarin_ai/features/conversations/conversation_rows_accessible.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/theme/menu_rows.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace lumaroq {

namespace {

constexpr int kPadding = 12;
constexpr int kTrailing = 28; // the menu button's square
constexpr int kMenuIcon = 18;
constexpr int kPinMark = 14;
constexpr qreal kCut = 8;

QString groupLabel(const AppStrings &strings, ConversationGroup group)
{
    switch (group) {
    case ConversationGroup::pinned:
        return strings.groupPinned();
    case ConversationGroup::today:
        return strings.groupToday();
    case ConversationGroup::yesterday:
        return strings.groupYesterday();
    case ConversationGroup::previous7:
        return strings.groupPrevious7();
    case ConversationGroup::older:
        return strings.groupOlder();
    case ConversationGroup::all:
        return strings.groupAll();
    }
    return {};
}

} // namespace

ConversationRowsView::ConversationRowsView(AppStrings strings, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_strings(std::move(strings)), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("conversation-rows"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ConversationRowsAccessible::install();
}

ConversationRowsView::~ConversationRowsView()
{
    if (m_menu)
        m_menu->disconnect(this);
    dropAccessibleRows(true);
}

void ConversationRowsView::setSections(const QList<ConversationSection> &sections,
                                       const std::optional<QString> &selectedId)
{
    QList<ConversationSummary> rows;
    QList<ConversationRun> runs;
    for (const ConversationSection &section : sections) {
        rows.append(section.conversations);
        runs.append({section.group, section.conversations.size()});
    }
    setRows(rows, runs, selectedId);
}

void ConversationRowsView::setRows(const QList<ConversationSummary> &rows, const QList<ConversationRun> &runs,
                                   const std::optional<QString> &selectedId)
{
    QList<qsizetype> shown(rows.size());
    std::iota(shown.begin(), shown.end(), qsizetype(0));
    setRows(rows, shown, runs, selectedId);
}

void ConversationRowsView::setRows(const QList<ConversationSummary> &rows, const QList<qsizetype> &shown,
                                   const QList<ConversationRun> &runs, const std::optional<QString> &selectedId)
{
    // The current row keeps its place when its own row goes: the one that takes it becomes current.
    const int currentAt = m_currentId ? rowIndexOf(*m_currentId) : -1;
    // A keystroke gives the same rows in another selection: the ids are looked up again only when the rows change.
    if (!rows.isSharedWith(m_rows))
        m_byId.reset();
    m_rows = rows;
    m_shown = shown;
    m_shownAt.clear();
    m_runs.clear();
    m_runs.reserve(size_t(runs.size()));
    // The only section is a plain list: no header over it.
    m_headed = !(runs.size() == 1 && runs[0].group == ConversationGroup::all);
    int top = 0;
    qsizetype first = 0;
    for (const ConversationRun &run : runs) {
        m_runs.push_back({run.group, first, run.count, top});
        first += run.count;
        top += (m_headed ? headerHeight : 0) + int(run.count) * rowHeight;
    }
    m_selectedId = selectedId;
    if (top != m_height) {
        m_height = top;
        setFixedHeight(m_height);
        updateGeometry();
    }

    // Row state follows its id; a row that is gone takes its rename with it, uncommitted.
    if (m_renamingId && !isShown(*m_renamingId))
        dropRenameField();
    if (m_hoveredId && !isShown(*m_hoveredId))
        m_hoveredId.reset();
    bool currentMoved = false;
    if (m_currentId && !isShown(*m_currentId)) {
        m_currentId.reset();
        if (currentAt >= 0 && !m_shown.isEmpty())
            m_currentId = shownRow(std::min<qsizetype>(currentAt, m_shown.size() - 1)).id;
        currentMoved = true;
    }
    // The keyboard's row keeps in sight when the list moves it (pinned, renamed, its neighbour gone).
    if (m_currentId && hasFocus() && m_focusRing && (currentMoved || rowIndexOf(*m_currentId) != currentAt)) {
        // Once the column has taken the rows' new height.
        QTimer::singleShot(0, this, [this] {
            if (m_currentId && hasFocus())
                reveal(*m_currentId);
        });
    }
    if (underMouse())
        setHovered(idAt(mapFromGlobal(QCursor::pos())));
    placeRenameField();
    update();
    if (!m_accessibleRows.isEmpty())
        dropAccessibleRows(false);
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    if (currentMoved && hasFocus())
        announceCurrent();
}

void ConversationRowsView::setSelected(const std::optional<QString> &selectedId)
{
    if (selectedId == m_selectedId)
        return;
    const std::optional<QString> old = std::exchange(m_selectedId, selectedId);
    updateRow(old);
    updateRow(m_selectedId);
}

QStringList ConversationRowsView::shownIds() const
{
    QStringList out;
    out.reserve(m_shown.size());
    for (qsizetype i : m_shown)
        out.append(m_rows.at(i).id);
    return out;
}

QList<ConversationGroup> ConversationRowsView::headers() const
{
    QList<ConversationGroup> out;
    if (m_headed) {
        for (const Run &run : m_runs)
            out.append(run.group);
    }
    return out;
}

int ConversationRowsView::rowIndexOf(const QString &id) const
{
    if (!m_byId) {
        QHash<QString, qsizetype> byId;
        byId.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            byId.insert(m_rows.at(i).id, i);
        m_byId = std::move(byId);
    }
    if (m_shownAt.empty() && !m_shown.isEmpty()) {
        m_shownAt.assign(size_t(m_rows.size()), -1);
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_shownAt[size_t(m_shown.at(i))] = int(i);
    }
    const qsizetype at = m_byId->value(id, -1);
    return at < 0 || m_shownAt.empty() ? -1 : m_shownAt[size_t(at)];
}

const ConversationSummary *ConversationRowsView::rowOf(const QString &id) const
{
    const int i = rowIndexOf(id);
    return i < 0 ? nullptr : &shownRow(i);
}

qsizetype ConversationRowsView::runOfRow(qsizetype row) const
{
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                     [](qsizetype value, const Run &run) { return value < run.first; });
    return qsizetype(it - m_runs.begin()) - 1;
}

int ConversationRowsView::rowTop(qsizetype row) const
{
    const Run &run = m_runs[size_t(runOfRow(row))];
    return run.top + (m_headed ? headerHeight : 0) + int(row - run.first) * rowHeight;
}

QRect ConversationRowsView::rowRectAt(qsizetype row) const
{
    return QRect(0, rowTop(row), width(), rowHeight);
}

std::optional<QRect> ConversationRowsView::rowRect(const QString &id) const
{
    const int i = rowIndexOf(id);
    return i < 0 ? std::nullopt : std::optional<QRect>(rowRectAt(i));
}

QRect ConversationRowsView::trailingRect(const QRect &row) const
{
    const QRect logical(row.right() - 4 - kTrailing + 1, row.top() + (row.height() - kTrailing) / 2, kTrailing,
                        kTrailing);
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QRect ConversationRowsView::menuButtonRect(const QString &id) const
{
    const auto row = rowRect(id);
    return row ? trailingRect(*row) : QRect();
}

bool ConversationRowsView::buttonShownFor(const QString &id) const
{
    return m_renamingId != id
        && (m_hoveredId == id || m_menuOpenId == id || m_selectedId == id || (hasFocus() && m_currentId == id));
}

bool ConversationRowsView::menuButtonShown(const QString &id) const
{
    return isShown(id) && buttonShownFor(id);
}

bool ConversationRowsView::pinMarkShown(const QString &id) const
{
    const ConversationSummary *row = rowOf(id);
    return row && row->pinned && m_renamingId != id && !buttonShownFor(id);
}

bool ConversationRowsView::isPinned(const QString &id) const
{
    const ConversationSummary *row = rowOf(id);
    return row && row->pinned;
}

QString ConversationRowsView::titleOf(const ConversationSummary &row) const
{
    return row.title.isEmpty() ? m_strings.untitled() : row.title;
}

QString ConversationRowsView::shownTitle(const QString &id) const
{
    const ConversationSummary *row = rowOf(id);
    return row ? titleOf(*row) : QString();
}

ConversationRowsView::Place ConversationRowsView::placeAt(int y) const
{
    if (m_runs.empty() || y < 0 || y >= m_height)
        return {};
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), y,
                                     [](int value, const Run &run) { return value < run.top; });
    const qsizetype r = qsizetype(it - m_runs.begin()) - 1;
    const Run &run = m_runs[size_t(r)];
    int within = y - run.top;
    if (m_headed) {
        if (within < headerHeight)
            return {r, -1};
        within -= headerHeight;
    }
    const qsizetype row = std::min<qsizetype>(within / rowHeight, run.count - 1);
    return row < 0 ? Place {} : Place {r, run.first + row};
}

std::optional<QString> ConversationRowsView::idAt(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return std::nullopt;
    const Place place = placeAt(pos.y());
    if (place.row < 0)
        return std::nullopt;
    return shownRow(place.row).id;
}

void ConversationRowsView::updateRow(const std::optional<QString> &id)
{
    if (!id)
        return;
    if (const auto r = rowRect(*id))
        update(*r);
}

void ConversationRowsView::setHovered(std::optional<QString> id)
{
    if (id == m_hoveredId)
        return;
    const std::optional<QString> old = std::exchange(m_hoveredId, std::move(id));
    updateRow(old);
    updateRow(m_hoveredId);
    setCursor(m_hoveredId ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize ConversationRowsView::sizeHint() const
{
    return {200, m_height};
}

QSize ConversationRowsView::minimumSizeHint() const
{
    return {0, m_height};
}

QVariant ConversationRowsView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && m_currentId)
        if (const auto row = rowRect(*m_currentId))
            return *row;
    return QWidget::inputMethodQuery(query);
}

void ConversationRowsView::paintEvent(QPaintEvent *event)
{
    if (m_runs.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    const Place first = placeAt(std::max(0, area.top()));
    if (first.run < 0)
        return;
    for (qsizetype r = first.run; r < qsizetype(m_runs.size()); ++r) {
        const Run &run = m_runs[size_t(r)];
        if (run.top > area.bottom())
            break;
        if (m_headed && (r != first.run || first.row < 0))
            paintHeader(p, run);
        const qsizetype from = r == first.run && first.row >= 0 ? first.row : run.first;
        for (qsizetype i = from; i < run.first + run.count; ++i) {
            if (rowTop(i) > area.bottom())
                return;
            paintRow(p, i);
        }
    }
}

void ConversationRowsView::paintHeader(QPainter &p, const Run &run) const
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QFont font = theme.text[VexarinTextTheme::LabelSmall].font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p.setFont(font);
    p.setPen(theme.colors.onSurfaceVariant);
    const QRect r = QRect(0, run.top, width(), headerHeight).adjusted(kPadding, 12, -kPadding, -4);
    p.drawText(r, Qt::AlignLeading | Qt::AlignBottom, groupLabel(m_strings, run.group));
}

void ConversationRowsView::paintRow(QPainter &p, qsizetype index) const
{
    const ConversationSummary &entry = shownRow(index);
    const QString &id = entry.id;
    if (m_renamingId == id)
        return; // the field stands there
    const AppTheme theme = HouseStyle::themeOf(this);
    const QRect row = rowRectAt(index);
    const bool selected = m_selectedId == id;
    const bool focused = hasFocus() && m_currentId == id;
    const bool lit = m_hoveredId == id || m_menuOpenId == id || focused;
    const VexarinCutBorder shape {.cut = kCut};
    if (selected)
        shape.fill(&p, QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHighest);
    else if (lit)
        shape.fill(&p, QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHigh);
    if (focused && m_focusRing) {
        // The keyboard's row shows the ring the house draws around a focused control.
        const VexarinCutBorder ring {.cut = kCut, .side = {.color = theme.colors.primary, .width = 2}};
        ring.paint(&p, QRectF(row).adjusted(1, 1, -1, -1));
    }

    const QRect trailing = trailingRect(row);
    const bool button = buttonShownFor(id);
    const bool pin = entry.pinned && !button;
    if (button) {
        if (m_menuOpenId == id || (m_hoveredId == id && trailing.contains(mapFromGlobal(QCursor::pos())))) {
            QColor ink = theme.colors.onSurface;
            ink.setAlphaF(0.08);
            shape.fill(&p, QRectF(trailing), ink);
        }
        const QRect icon(trailing.center().x() - kMenuIcon / 2 + 1, trailing.center().y() - kMenuIcon / 2 + 1,
                         kMenuIcon, kMenuIcon);
        paintIcon(p, LineIcon::MoreHoriz, icon, theme.colors.onSurfaceVariant);
    } else if (pin) {
        const QRect icon(trailing.center().x() - kPinMark / 2 + 1, trailing.center().y() - kPinMark / 2 + 1, kPinMark,
                         kPinMark);
        paintIcon(p, LineIcon::PinFilled, icon, theme.colors.onSurfaceVariant);
    }

    QFont font = theme.text[VexarinTextTheme::BodyMedium].font;
    if (selected)
        font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(theme.colors.onSurface);
    const int end = (button || pin) ? kTrailing + 8 : kPadding;
    const QRect text = QStyle::visualRect(layoutDirection(), rect(),
                                          QRect(kPadding, row.top(), std::max(0, width() - kPadding - end), row.height()));
    // The title reads in its own direction ("/task" stays "/task" in a right-to-left list), at the list's start.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font).elidedText(ownDirection(titleOf(entry), layoutDirection()), Qt::ElideRight,
                                             text.width()));
}

// Every row in sight may show one: stroking it each time would cost a frame more than the rest of the row.
void ConversationRowsView::paintIcon(QPainter &p, LineIcon kind, const QRect &rect, const QColor &colour) const
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF();
    const QRgb rgba = colour.rgba();
    auto it = std::find_if(m_icons.begin(), m_icons.end(), [&](const PaintedIcon &icon) {
        return icon.kind == kind && icon.size == rect.size() && icon.colour == rgba && icon.ratio == ratio;
    });
    if (it == m_icons.end()) {
        if (m_icons.size() >= 8) // a theme or a screen changed
            m_icons.clear();
        QPixmap pixmap((QSizeF(rect.size()) * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintLineIcon(painter, kind, QRectF(QPointF(0, 0), QSizeF(rect.size())), colour);
        painter.end();
        m_icons.push_back({kind, rect.size(), rgba, ratio, pixmap});
        it = m_icons.end() - 1;
    }
    p.drawPixmap(rect.topLeft(), it->pixmap);
}

void ConversationRowsView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(idAt(event->position().toPoint()));
    updateRow(m_hoveredId); // the menu button's own ink follows the pointer
}

void ConversationRowsView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(std::nullopt);
}

void ConversationRowsView::mousePressEvent(QMouseEvent *event)
{
    m_pressedId = event->button() == Qt::LeftButton ? idAt(event->position().toPoint()) : std::nullopt;
    if (m_pressedId) {
        // The pointer moves the keyboard's place too, without the ring.
        m_focusRing = false;
        const std::optional<QString> old = std::exchange(m_currentId, m_pressedId);
        updateRow(old);
        updateRow(m_currentId);
    }
}

void ConversationRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<QString> pressed = std::exchange(m_pressedId, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed || idAt(event->position().toPoint()) != pressed)
        return;
    const QString id = *pressed;
    if (menuButtonShown(id) && menuButtonRect(id).contains(event->position().toPoint())) {
        openMenu(id);
        return;
    }
    activate(id);
}

void ConversationRowsView::activate(const QString &id)
{
    if (isShown(id) && m_callbacks.onTap)
        m_callbacks.onTap(id);
}

void ConversationRowsView::setCurrent(const QString &id)
{
    if (!isShown(id))
        return;
    if (m_currentId != id) {
        const std::optional<QString> old = std::exchange(m_currentId, id);
        updateRow(old);
        updateRow(m_currentId);
        if (hasFocus())
            announceCurrent();
    }
    reveal(id);
}

void ConversationRowsView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (m_shown.isEmpty() || (modifiers != Qt::NoModifier && !menuKey)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_shown.size()) - 1;
    const int at = m_currentId ? rowIndexOf(*m_currentId) : -1;
    // A page is the rows in sight, less one that stays for context.
    const int page = std::max(1, visibleRegion().boundingRect().height() / rowHeight - 1);
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        to = at < 0 ? 0 : std::max(0, at - 1);
        break;
    case Qt::Key_Down:
        to = at < 0 ? 0 : std::min(last, at + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    case Qt::Key_PageUp:
        to = std::max(0, std::max(at, 0) - page);
        break;
    case Qt::Key_PageDown:
        to = std::min(last, std::max(at, 0) + page);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at >= 0)
            activate(shownRow(at).id);
        event->accept();
        return;
    default:
        if (menuKey) {
            // The menu key also arrives as a context menu event first; one menu is enough.
            if (at >= 0 && !(m_menu && m_menu->isVisible() && m_menuOpenId == shownRow(at).id))
                openMenu(shownRow(at).id);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    m_focusRing = true;
    setCurrent(shownRow(to).id);
    updateRow(m_currentId);
    event->accept();
}

void ConversationRowsView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() != QContextMenuEvent::Keyboard || !m_currentId || !isShown(*m_currentId)) {
        event->ignore();
        return;
    }
    if (!(m_menu && m_menu->isVisible() && m_menuOpenId == m_currentId))
        openMenu(*m_currentId);
    event->accept();
}

void ConversationRowsView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const bool byKeyboard = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason;
    if (byKeyboard)
        m_focusRing = true;
    if ((!m_currentId || !isShown(*m_currentId)) && !m_shown.isEmpty())
        m_currentId = m_selectedId && isShown(*m_selectedId) ? *m_selectedId : shownRow(0).id;
    if (m_currentId) {
        updateRow(m_currentId);
        if (byKeyboard)
            reveal(*m_currentId);
    }
    announceCurrent();
}

void ConversationRowsView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    updateRow(m_currentId);
}

void ConversationRowsView::reveal(const QString &id)
{
    const auto row = rowRect(id);
    if (!row)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area)
            continue;
        if (QWidget *content = area->widget(); content && content->isAncestorOf(this)) {
            const QPoint middle = mapTo(content, row->center());
            area->ensureVisible(middle.x(), middle.y(), 0, rowHeight / 2 + 4);
        }
        return;
    }
}

void ConversationRowsView::announceCurrent()
{
    if (!QAccessible::isActive())
        return;
    // After the view's own focus event, so that a reader ends on the row.
    QTimer::singleShot(0, this, [this] {
        if (!QAccessible::isActive() || !hasFocus() || !m_currentId)
            return;
        if (QAccessibleInterface *row = accessibleRow(*m_currentId)) {
            QAccessibleEvent focus(row, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    });
}

QAccessibleInterface *ConversationRowsView::accessibleRow(const QString &id) const
{
    if (!isShown(id))
        return nullptr;
    if (const auto it = m_accessibleRows.constFind(id); it != m_accessibleRows.constEnd())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
            return known;
    auto *row = new ConversationRowAccessible(const_cast<ConversationRowsView *>(this), id);
    m_accessibleRows.insert(id, QAccessible::registerAccessibleInterface(row));
    return row;
}

void ConversationRowsView::dropAccessibleRows(bool all)
{
    for (auto it = m_accessibleRows.begin(); it != m_accessibleRows.end();) {
        if (all || !isShown(it.key())) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_accessibleRows.erase(it);
        } else {
            ++it;
        }
    }
}

void ConversationRowsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRenameField();
}

void ConversationRowsView::openMenu(const QString &id)
{
    const int index = rowIndexOf(id);
    if (index < 0 || !m_callbacks.menuItems)
        return;
    if (m_menu)
        m_menu->close();
    const bool pinned = shownRow(index).pinned;
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *menu = new QMenu(this);
    menu->setProperty(menuRowHeightProperty, tallMenuRowHeight);
    menu->setObjectName(QStringLiteral("conversation-menu"));
    for (const ConversationMenuItem &item : m_callbacks.menuItems(pinned)) {
        QAction *action = menu->addAction(lineIcon(item.icon, theme.colors.onSurfaceVariant), item.text);
        action->setObjectName(item.key);
        const ConversationAction choice = item.action;
        connect(action, &QAction::triggered, this, [this, menu, id, choice, pinned] {
            menu->hide();
            m_menuOpenId.reset();
            updateRow(id);
            // Only while the row is still shown.
            if (!isShown(id))
                return;
            if (choice == ConversationAction::rename)
                startRename(id);
            else if (m_callbacks.onAction)
                m_callbacks.onAction(id, choice, pinned);
        });
    }
    connect(menu, &QMenu::aboutToHide, this, [this, menu, id] {
        if (m_menu == menu) {
            m_menuOpenId.reset();
            updateRow(id);
        }
        menu->deleteLater();
    });
    m_menu = menu;
    m_menuOpenId = id;
    updateRow(id);
    // At the row's bottom end corner.
    const QRect row = rowRectAt(index);
    const QSize size = menu->sizeHint();
    const QPoint corner = layoutDirection() == Qt::RightToLeft ? row.bottomLeft()
                                                               : row.bottomRight() - QPoint(size.width() - 1, 0);
    menu->popup(mapToGlobal(corner));
}

void ConversationRowsView::startRename(const QString &id)
{
    const ConversationSummary *row = rowOf(id);
    if (!row)
        return;
    dropRenameField();
    m_renamingId = id;
    m_renameRaw = row->title; // an untitled row starts empty, not with "New conversation"
    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("conversation-rename"));
    field->setMaxLength(renameLimit);
    field->setText(m_renameRaw);
    field->selectAll();
    field->setTextMargins(8, 0, 8, 0);
    field->installEventFilter(this);
    m_renameField = field;
    placeRenameField();
    field->show();
    updateRow(id);
    QPointer<QLineEdit> guard(field);
    QTimer::singleShot(0, this, [this, guard, id] {
        if (guard && m_renameField == guard && m_renamingId == id && isShown(id))
            guard->setFocus(Qt::OtherFocusReason);
    });
}

void ConversationRowsView::placeRenameField()
{
    if (!m_renameField || !m_renamingId)
        return;
    if (const auto row = rowRect(*m_renamingId))
        m_renameField->setGeometry(*row);
}

bool ConversationRowsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_renameField && m_renamingId) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                endRename(false);
                return true;
            }
            // Taken here: the field would pass Enter on to the rows, which take the focus back and
            // would open the row.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endRename(true);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // A menu opening over the field ends nothing; nor does the row menu that started the rename
            // when, closing, it hands the focus back to where it was before: the field takes it again.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason) {
                if (!QApplication::activePopupWidget()) {
                    QLineEdit *field = m_renameField;
                    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
                }
                return false;
            }
            // Nor does the window going inactive (another program, or a closing popup the window system
            // had activated): the field stays the window's focus and has it again when the window does.
            if (reason == Qt::ActiveWindowFocusReason)
                return false;
            endRename(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConversationRowsView::endRename(bool commit)
{
    if (!m_renamingId || !m_renameField || !isShown(*m_renamingId))
        return;
    const QString id = *std::exchange(m_renamingId, std::nullopt);
    const QString text = m_renameField->text().trimmed();
    const QString raw = m_renameRaw;
    // Enter or Escape in the field hands the keyboard back to the rows.
    const bool hadFocus = m_renameField->hasFocus();
    dropRenameField();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    setHovered(std::nullopt);
    updateRow(id);
    if (commit && !text.isEmpty() && text != raw && m_callbacks.onRename)
        m_callbacks.onRename(id, text);
}

void ConversationRowsView::dropRenameField()
{
    m_renamingId.reset();
    if (QLineEdit *field = m_renameField) {
        m_renameField = nullptr;
        field->removeEventFilter(this);
        field->hide();
        field->deleteLater();
    }
}

} // namespace lumaroq
