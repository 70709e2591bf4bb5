#include "vexarin_ai/features/conversations/conversation_rows_view.h"

#include "vexarin_ai/ui/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ConversationRowsView::~ConversationRowsView()
{
    if (m_menu)
        m_menu->disconnect(this);
}

void ConversationRowsView::setSections(const QList<ConversationSection> &sections,
                                       const std::optional<QString> &selectedId)
{
    std::vector<Entry> entries;
    qsizetype count = sections.size();
    for (const ConversationSection &section : sections)
        count += section.conversations.size();
    entries.reserve(size_t(count));
    QHash<QString, int> index;
    index.reserve(count);
    // The only section is a plain list: no header over it.
    const bool headed = !(sections.size() == 1 && sections[0].group == ConversationGroup::all);
    int top = 0;
    for (const ConversationSection &section : sections) {
        if (headed) {
            Entry header;
            header.header = true;
            header.group = section.group;
            header.top = top;
            header.height = headerHeight;
            top += headerHeight;
            entries.push_back(std::move(header));
        }
        for (const ConversationSummary &row : section.conversations) {
            Entry entry;
            entry.row = row;
            entry.title = row.title.isEmpty() ? m_strings.untitled() : row.title;
            entry.top = top;
            entry.height = rowHeight;
            top += rowHeight;
            index.insert(row.id, int(entries.size()));
            entries.push_back(std::move(entry));
        }
    }
    m_entries = std::move(entries);
    m_rowIndex = std::move(index);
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
    if (underMouse())
        setHovered(idAt(mapFromGlobal(QCursor::pos())));
    placeRenameField();
    update();
}

QStringList ConversationRowsView::shownIds() const
{
    QStringList out;
    for (const Entry &entry : m_entries) {
        if (!entry.header)
            out.append(entry.row.id);
    }
    return out;
}

QList<ConversationGroup> ConversationRowsView::headers() const
{
    QList<ConversationGroup> out;
    for (const Entry &entry : m_entries) {
        if (entry.header)
            out.append(entry.group);
    }
    return out;
}

int ConversationRowsView::rowIndexOf(const QString &id) const
{
    return m_rowIndex.value(id, -1);
}

const ConversationRowsView::Entry *ConversationRowsView::rowOf(const QString &id) const
{
    const int i = rowIndexOf(id);
    return i < 0 ? nullptr : &m_entries[size_t(i)];
}

QRect ConversationRowsView::entryRect(const Entry &entry) const
{
    return QRect(0, entry.top, width(), entry.height);
}

std::optional<QRect> ConversationRowsView::rowRect(const QString &id) const
{
    const Entry *entry = rowOf(id);
    return entry ? std::optional<QRect>(entryRect(*entry)) : std::nullopt;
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

bool ConversationRowsView::menuButtonShown(const QString &id) const
{
    if (!isShown(id) || m_renamingId == id)
        return false;
    return m_hoveredId == id || m_menuOpenId == id || m_selectedId == id;
}

bool ConversationRowsView::pinMarkShown(const QString &id) const
{
    const Entry *entry = rowOf(id);
    return entry && entry->row.pinned && m_renamingId != id && !menuButtonShown(id);
}

QString ConversationRowsView::shownTitle(const QString &id) const
{
    const Entry *entry = rowOf(id);
    return entry ? entry->title : QString();
}

int ConversationRowsView::entryAt(int y) const
{
    if (m_entries.empty() || y < 0 || y >= m_height)
        return -1;
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), y,
                                     [](int value, const Entry &entry) { return value < entry.top; });
    return int(it - m_entries.begin()) - 1;
}

std::optional<QString> ConversationRowsView::idAt(const QPoint &pos) const
{
    if (!rect().contains(pos))
        return std::nullopt;
    const int i = entryAt(pos.y());
    if (i < 0 || m_entries[size_t(i)].header)
        return std::nullopt;
    return m_entries[size_t(i)].row.id;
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

void ConversationRowsView::paintEvent(QPaintEvent *event)
{
    if (m_entries.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    for (int i = std::max(0, entryAt(area.top())); i < int(m_entries.size()); ++i) {
        const Entry &entry = m_entries[size_t(i)];
        if (entry.top > area.bottom())
            break;
        if (entry.header)
            paintHeader(p, entry);
        else
            paintRow(p, entry);
    }
}

void ConversationRowsView::paintHeader(QPainter &p, const Entry &entry) const
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QFont font = theme.text[VexarinTextTheme::LabelSmall].font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p.setFont(font);
    p.setPen(theme.colors.onSurfaceVariant);
    const QRect r = entryRect(entry).adjusted(kPadding, 12, -kPadding, -4);
    p.drawText(r, Qt::AlignLeading | Qt::AlignBottom, groupLabel(m_strings, entry.group));
}

void ConversationRowsView::paintRow(QPainter &p, const Entry &entry) const
{
    const QString &id = entry.row.id;
    if (m_renamingId == id)
        return; // the field stands there
    const AppTheme theme = HouseStyle::themeOf(this);
    const QRect row = entryRect(entry);
    const bool selected = m_selectedId == id;
    const bool lit = m_hoveredId == id || m_menuOpenId == id;
    const VexarinCutBorder shape {.cut = kCut};
    if (selected)
        shape.fill(&p, QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHighest);
    else if (lit)
        shape.fill(&p, QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHigh);

    const QRect trailing = trailingRect(row);
    const bool button = menuButtonShown(id);
    const bool pin = pinMarkShown(id);
    if (button) {
        if (m_menuOpenId == id || (m_hoveredId == id && trailing.contains(mapFromGlobal(QCursor::pos())))) {
            QColor ink = theme.colors.onSurface;
            ink.setAlphaF(0.08);
            shape.fill(&p, QRectF(trailing), ink);
        }
        const QRect icon(trailing.center().x() - kMenuIcon / 2 + 1, trailing.center().y() - kMenuIcon / 2 + 1,
                         kMenuIcon, kMenuIcon);
        paintLineIcon(p, LineIcon::MoreHoriz, icon, theme.colors.onSurfaceVariant);
    } else if (pin) {
        const QRect icon(trailing.center().x() - kPinMark / 2 + 1, trailing.center().y() - kPinMark / 2 + 1, kPinMark,
                         kPinMark);
        paintLineIcon(p, LineIcon::PinFilled, icon, theme.colors.onSurfaceVariant);
    }

    QFont font = theme.text[VexarinTextTheme::BodyMedium].font;
    if (selected)
        font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(theme.colors.onSurface);
    const int end = (button || pin) ? kTrailing + 8 : kPadding;
    const QRect text = QStyle::visualRect(layoutDirection(), rect(),
                                          QRect(kPadding, row.top(), std::max(0, width() - kPadding - end), row.height()));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font).elidedText(entry.title, Qt::ElideRight, text.width()));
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
    if (m_callbacks.onTap)
        m_callbacks.onTap(id);
}

void ConversationRowsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRenameField();
}

void ConversationRowsView::openMenu(const QString &id)
{
    const Entry *entry = rowOf(id);
    if (!entry || !m_callbacks.menuItems)
        return;
    if (m_menu)
        m_menu->close();
    const bool pinned = entry->row.pinned;
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *menu = new QMenu(this);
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
    const QRect row = entryRect(*entry);
    const QSize size = menu->sizeHint();
    const QPoint corner = layoutDirection() == Qt::RightToLeft ? row.bottomLeft()
                                                               : row.bottomRight() - QPoint(size.width() - 1, 0);
    menu->popup(mapToGlobal(corner));
}

void ConversationRowsView::startRename(const QString &id)
{
    const Entry *entry = rowOf(id);
    if (!entry)
        return;
    dropRenameField();
    m_renamingId = id;
    m_renameRaw = entry->row.title; // an untitled row starts empty, not with "New conversation"
    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("conversation-rename"));
    field->setMaxLength(renameLimit);
    field->setText(m_renameRaw);
    field->selectAll();
    field->setTextMargins(8, 0, 8, 0);
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this] { endRename(true); });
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
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            endRename(false);
            return true;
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
    dropRenameField();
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
