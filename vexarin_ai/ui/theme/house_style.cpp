#include "vexarin_ai/ui/theme/house_style.h"

#include "vexarin_ai/ui/theme/accessible_names.h"
#include "vexarin_ai/ui/theme/menu_rows.h"
#include "vexarin_ai/ui/theme/typed_direction.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "vexarin_kit/ui/vexarin_theme_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace lumaroq {
namespace {

// A menu's row height: its own when it stands taller, else the house's.
int menuRowHeightOf(const QWidget *widget)
{
    const int own = widget ? widget->property(menuRowHeightProperty).toInt() : 0;
    return own > 36 ? own : 36;
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Hover and press show as a veil of the content colour over the surface.
QColor stateVeil(const QStyle::State &state, const QColor &content)
{
    if (state & QStyle::State_Sunken)
        return withAlpha(content, 0.12);
    if (state & QStyle::State_MouseOver)
        return withAlpha(content, 0.08);
    return Qt::transparent;
}

bool isDivider(const QFrame *frame)
{
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

constexpr qreal tipCut = 8;

// Room around a check box's box for its focus ring, inside the check box: without it a box with no text of its
// own (its words a label beside it) would clip its ring away.
constexpr int checkRingRoom = 3;

// Where a field's text starts inside its frame, as a line edit's does.
constexpr int fieldTextMargin = 8;

// A text field of several lines in its frame: a field as a line edit is, with the field's fill and strokes. One
// without a frame stands inside a surface of its own (the composer, a message's editor) and keeps it.
bool isFramedTextField(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    return frame && (qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget))
        && frame->frameShape() != QFrame::NoFrame;
}

QRegion cutRegion(const QRect &rect, qreal cut)
{
    return QRegion(VexarinCutBorder::cutPath(QRectF(rect), cut).toFillPolygon().toPolygon());
}

// A button Enter presses. A check box or a radio button leaves Enter to its dialog's default button.
bool pressedByEnter(const QObject *object)
{
    return qobject_cast<const QAbstractButton *>(object) && !qobject_cast<const QCheckBox *>(object)
        && !qobject_cast<const QRadioButton *>(object);
}

// A button that paints its own face, with no focus mark the style draws.
bool paintsOwnFace(const QObject *object)
{
    return pressedByEnter(object) && !qobject_cast<const QPushButton *>(object)
        && !qobject_cast<const QToolButton *>(object);
}

bool isEnter(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

HouseStyle::HouseStyle(AppTheme theme) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_theme(std::move(theme))
{
}

AppTheme HouseStyle::themeOf(const QWidget *widget)
{
    if (const auto *house = qobject_cast<const HouseStyle *>(widget->style()))
        return house->theme();
    // A widget under a style sheet is painted by a style that wraps the application's.
    if (!widget->testAttribute(Qt::WA_SetStyle)) {
        if (const auto *house = qobject_cast<const HouseStyle *>(QApplication::style()))
            return house->theme();
    }
    return AppTheme::of(widget->palette().color(QPalette::Window).lightness() < 128);
}

HouseStyle *HouseStyle::install(const AppTheme &theme)
{
    // The palette goes first and its posted change is delivered at once, so that the style change, which
    // every widget receives, comes last and finds the new palette; widgets under a style sheet only take
    // the palette when the style changes. The theme watches run last, once each.
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.defaultFont);
    VexarinThemeWatch::settle();
    auto *style = new HouseStyle(theme);
    QApplication::setStyle(style); // the application takes ownership and deletes the old style
    VexarinThemeWatch::settle();
    return style;
}

void HouseStyle::polish(QPalette &palette)
{
    palette = m_theme.palette();
}

void HouseStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    followAccessibleName(widget);
    followTypedDirection(widget);
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QToolButton *>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
        if (qobject_cast<QPushButton *>(widget))
            widget->setFont(m_theme.buttonFont);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setTextMargins(fieldTextMargin, 0, fieldTextMargin, 0);
    // The frame paints the field's fill in its shape; the text area over it lets it show, and the text keeps
    // from the stroke as far as a line edit's does.
    if (isFramedTextField(widget)) {
        static_cast<QAbstractScrollArea *>(widget)->viewport()->setAutoFillBackground(false);
        QTextDocument *document = qobject_cast<QPlainTextEdit *>(widget) ? static_cast<QPlainTextEdit *>(widget)->document()
                                                                        : static_cast<QTextEdit *>(widget)->document();
        document->setDocumentMargin(fieldTextMargin);
    }
    // A scroll area only frames controls: Tab goes to them rather than to a pane without a name, the
    // area brings the focused one into sight, and the keys that control leaves unused still scroll it.
    // An area that asked for another policy of its own keeps it.
    if (auto *area = qobject_cast<QScrollArea *>(widget); area && area->focusPolicy() == Qt::StrongFocus)
        area->setFocusPolicy(Qt::NoFocus);
    if (qobject_cast<QMenu *>(widget) || widget->inherits("QTipLabel")) {
        // Menus and tool tips are windows of their own: the cut corners are cut out of the window
        // itself, since a translucent window shows black without a compositor.
        widget->installEventFilter(this);
    }
    if (pressedByEnter(widget))
        widget->installEventFilter(this);
}

void HouseStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QMenu *>(widget) || widget->inherits("QTipLabel")) {
        widget->removeEventFilter(this);
        widget->clearMask();
    }
    if (pressedByEnter(widget))
        widget->removeEventFilter(this);
    if (isFramedTextField(widget))
        static_cast<QAbstractScrollArea *>(widget)->viewport()->setAutoFillBackground(true);
    QProxyStyle::unpolish(widget);
}

bool HouseStyle::showsKeyboardFocus(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void HouseStyle::paintFocusRing(QPainter *painter, const QRectF &rect, qreal cut, const QColor &onFill) const
{
    VexarinCutBorder ring{.cut = cut, .side = m_theme.focusRing};
    if (onFill.isValid())
        ring.side.color = onFill;
    ring.paint(painter, onFill.isValid() ? rect.adjusted(2, 2, -2, -2) : rect);
}

bool HouseStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && pressedByEnter(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(*key)) {
            // A held key presses once.
            if (!key->isAutoRepeat())
                static_cast<QAbstractButton *>(watched)->click();
            return true;
        }
    }
    if (event->type() == QEvent::Paint && paintsOwnFace(watched)
        && showsKeyboardFocus(static_cast<QWidget *>(watched))) {
        // The button paints its face first (its own event handler, called past the filters), then the ring
        // goes over it.
        watched->event(event);
        auto *button = static_cast<QWidget *>(watched);
        QPainter painter(button);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(&painter, QRectF(button->rect()), m_theme.buttonShape.cut);
        return true;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->isWindow())
            menu->setMask(cutRegion(menu->rect(), m_theme.menuShape.cut));
        else if (auto *tip = qobject_cast<QWidget *>(watched); tip && tip->inherits("QTipLabel"))
            tip->setMask(cutRegion(tip->rect(), tipCut));
    }
    return QProxyStyle::eventFilter(watched, event);
}

VexarinCutBorder HouseStyle::shapeOf(const QString &role) const
{
    if (role == QLatin1String("card"))
        return m_theme.cardShape;
    if (role == QLatin1String("dialog"))
        return m_theme.dialogShape;
    if (role == QLatin1String("sheet"))
        return m_theme.sheetShape;
    if (role == QLatin1String("menu"))
        return m_theme.menuShape;
    if (role == QLatin1String("snackbar"))
        return m_theme.snackBarShape;
    if (role == QLatin1String("tile"))
        return m_theme.listTileShape;
    if (role == QLatin1String("chip"))
        return m_theme.chipShape;
    return {.cut = 14};
}

void HouseStyle::paintSurface(QPainter *painter, const QRectF &rect, const QString &role) const
{
    const VexarinCutBorder shape = shapeOf(role);
    QColor fill = m_theme.colors.surface;
    if (role == QLatin1String("snackbar"))
        fill = m_theme.colors.inverseSurface;
    else if (role == QLatin1String("tile") || role == QLatin1String("chip"))
        fill = m_theme.colors.surfaceContainer;
    QRectF body = rect;
    if (role == QLatin1String("card") && m_theme.cardElevation > 0) {
        // The card's low elevation, kept inside its own bounds: a soft edge under the bottom and
        // the right side in the shadow colour.
        body = rect.adjusted(0.5, 0, -0.5, -1.5);
        QColor shadow = m_theme.cardShadow;
        shadow.setAlphaF(m_theme.isDark ? 0.6f : 0.45f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape.path(body.translated(0, 1.5)), shadow);
        painter->restore();
    }
    shape.fill(painter, body, fill);
}

QString HouseStyle::variantOf(const QStyleOption *option, const QWidget *widget) const
{
    if (widget) {
        const QString variant = widget->property(variantProperty).toString();
        if (!variant.isEmpty())
            return variant;
    }
    // A snack bar stands in the inverse colours: its action in primary would hardly show on it.
    if (widget && qobject_cast<const VexarinSnackBarHost *>(widget->parentWidget()))
        return QStringLiteral("inverse");
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
        if (button->features & QStyleOptionButton::Flat)
            return QStringLiteral("text");
    }
    return QStringLiteral("filled");
}

void HouseStyle::drawButton(const QStyleOptionButton *option, QPainter *painter, const QWidget *widget) const
{
    const TonalScheme &c = m_theme.colors;
    const QString variant = variantOf(option, widget);
    const bool enabled = option->state & State_Enabled;
    const QRectF r = QRectF(option->rect);
    VexarinCutBorder shape = variant == QLatin1String("chip") ? m_theme.chipShape : m_theme.buttonShape;
    QColor fill = Qt::transparent;
    QColor content = variant == QLatin1String("inverse") ? c.inversePrimary : c.primary;
    if (variant == QLatin1String("filled")) {
        fill = enabled ? c.primary : withAlpha(c.onSurface, 0.12);
        content = c.onPrimary;
    } else if (variant == QLatin1String("outlined")) {
        shape.side = enabled ? m_theme.outlinedButtonSide
                             : VexarinBorderSide{.color = withAlpha(c.onSurface, 0.12), .width = 1};
    } else if (variant == QLatin1String("chip")) {
        fill = m_theme.chipBackground;
        content = c.onSurfaceVariant;
        if (option->state & (State_On | State_Sunken)) {
            fill = c.primaryContainer;
            content = c.onPrimaryContainer;
        }
    }
    shape.fill(painter, r, fill);
    if (enabled) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape.path(r), stateVeil(option->state, content));
        painter->restore();
    }
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        paintFocusRing(painter, r, shape.cut, fill.alpha() == 255 ? withAlpha(content, 0.8) : QColor());
}

void HouseStyle::drawIconAndText(const QStyleOptionButton &option, QPainter *painter, const QWidget *widget) const
{
    // The common style aligns the text away from its icon in a right-to-left window: icon and text are placed here
    // as one centred group, the icon on the reading side.
    QIcon::Mode mode = option.state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
    const QIcon::State state = option.state & State_On ? QIcon::On : QIcon::Off;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
    const QPixmap pixmap = option.icon.pixmap(option.iconSize, ratio, mode, state);
    const QSize iconSize = (pixmap.deviceIndependentSize()).toSize();
    int flags = Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, &option, widget))
        flags |= Qt::TextHideMnemonic;
    constexpr int kGap = 4;
    const QRect content = option.rect;
    const int textWidth = option.fontMetrics.boundingRect(content, flags, option.text).width();
    const int groupWidth = std::min(content.width(), iconSize.width() + kGap + textWidth);
    const int left = content.x() + (content.width() - groupWidth) / 2;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int iconX = rtl ? left + groupWidth - iconSize.width() : left;
    const int textX = rtl ? left : left + iconSize.width() + kGap;
    const QRect textRect(textX, content.y(), std::max(0, groupWidth - iconSize.width() - kGap), content.height());
    painter->drawPixmap(QPoint(iconX, content.y() + (content.height() - iconSize.height()) / 2), pixmap);
    proxy()->drawItemText(painter, textRect, flags, option.palette, option.state & State_Enabled, option.text,
                          QPalette::ButtonText);
}

void HouseStyle::drawField(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const bool focused = option->state & State_HasFocus;
    const bool error = widget && widget->property(errorProperty).toBool();
    const VexarinCutInputBorder &border = error ? (focused ? m_theme.fieldFocusedErrorBorder : m_theme.fieldErrorBorder)
                                                : (focused ? m_theme.fieldFocusedBorder : m_theme.fieldBorder);
    const QRectF r(option->rect);
    QColor fill = m_theme.fieldFill;
    if (!(option->state & State_Enabled))
        fill = withAlpha(m_theme.colors.onSurface, 0.04);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(border.path(r), fill);
    painter->restore();
    border.paint(painter, r);
}

void HouseStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // A line edit inside a combo or spin box is framed by its owner.
        if (widget && widget->parentWidget() && qobject_cast<QComboBox *>(widget->parentWidget()))
            return;
        drawField(option, painter, widget);
        return;
    case PE_FrameLineEdit:
    case PE_FrameFocusRect:
    case PE_FrameDefaultButton:
    case PE_FrameButtonBevel:
    case PE_FrameMenu:
        return;
    case PE_PanelMenu:
        paintSurface(painter, QRectF(option->rect), QStringLiteral("menu"));
        return;
    case PE_PanelTipLabel:
        VexarinCutBorder{.cut = tipCut}.fill(painter, QRectF(option->rect), m_theme.colors.inverseSurface);
        return;
    case PE_PanelButtonTool:
    case PE_PanelButtonBevel: {
        // Icon buttons: no surface, only the veil of hover and press in the house shape.
        const QRectF r(option->rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(m_theme.buttonShape.path(r), stateVeil(option->state, m_theme.colors.onSurface));
        if (option->state & State_On)
            painter->fillPath(m_theme.buttonShape.path(r), withAlpha(m_theme.colors.primary, 0.14));
        painter->restore();
        return;
    }
    case PE_IndicatorCheckBox: {
        // The platform's box is drawn in window colours that vanish on the dark surfaces: draw an
        // outlined box that fills with the primary colour and a tick when checked.
        const auto &c = m_theme.colors;
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & (State_On | State_NoChange);
        const QRectF frame = qobject_cast<const QCheckBox *>(widget)
            ? QRectF(option->rect).adjusted(checkRingRoom, checkRingRoom, -checkRingRoom, -checkRingRoom)
            : QRectF(option->rect);
        const QRectF box = frame.adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? c.primary : withAlpha(c.onSurface, 0.38));
            painter->drawRoundedRect(box, 2, 2);
            QPen tick(enabled ? c.onPrimary : c.surface, 2);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            painter->setPen(tick);
            if (option->state & State_NoChange) {
                painter->drawLine(QLineF(box.left() + box.width() * 0.25, box.center().y(),
                                         box.right() - box.width() * 0.25, box.center().y()));
            } else {
                const QPointF points[] = {{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                                          {box.left() + box.width() * 0.42, box.top() + box.height() * 0.72},
                                          {box.left() + box.width() * 0.78, box.top() + box.height() * 0.30}};
                painter->drawPolyline(points, 3);
            }
        } else {
            painter->setPen(QPen(enabled ? c.onSurfaceVariant : withAlpha(c.onSurface, 0.38), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
            painter->setPen(QPen(m_theme.focusRing.color, m_theme.focusRing.width));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(frame.adjusted(-2, -2, 2, 2), 3, 3);
        }
        painter->restore();
        return;
    }
    case PE_PanelItemViewItem: {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        QColor fill = Qt::transparent;
        if (option->state & State_Selected)
            fill = m_theme.colors.primaryContainer;
        else if (option->state & State_MouseOver)
            fill = withAlpha(m_theme.colors.onSurface, 0.06);
        if (item && item->backgroundBrush.style() != Qt::NoBrush)
            m_theme.listTileShape.fill(painter, QRectF(option->rect), item->backgroundBrush);
        if (fill.alpha() > 0)
            m_theme.listTileShape.fill(painter, QRectF(option->rect), fill);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void HouseStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case CE_PushButtonBevel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            drawButton(button, painter, widget);
            if (button->features & QStyleOptionButton::HasMenu) {
                QStyleOption arrow = *option;
                const int size = pixelMetric(PM_MenuButtonIndicator, option, widget);
                arrow.rect = QRect(option->rect.right() - size - 8, option->rect.center().y() - size / 2, size, size);
                proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
            }
        }
        return;
    case CE_PushButtonLabel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            QStyleOptionButton label = *button;
            const QString variant = variantOf(option, widget);
            const TonalScheme &c = m_theme.colors;
            QColor content = variant == QLatin1String("filled") ? c.onPrimary
                             : variant == QLatin1String("chip") ? ((button->state & (State_On | State_Sunken)) ? c.onPrimaryContainer : c.onSurfaceVariant)
                             : variant == QLatin1String("inverse") ? c.inversePrimary
                                                                : c.primary;
            if (!(button->state & State_Enabled))
                content = withAlpha(c.onSurface, 0.38);
            label.palette.setColor(QPalette::ButtonText, content);
            label.state &= ~State_HasFocus;
            if (!label.icon.isNull() && !label.text.isEmpty() && !(label.features & QStyleOptionButton::HasMenu))
                drawIconAndText(label, painter, widget);
            else
                QProxyStyle::drawControl(element, &label, painter, widget);
        }
        return;
    case CE_ShapedFrame: {
        const auto *frame = qobject_cast<const QFrame *>(widget);
        if (isDivider(frame))
            return; // laid out, never seen
        const QString role = widget ? widget->property(roleProperty).toString() : QString();
        if (!role.isEmpty()) {
            paintSurface(painter, QRectF(option->rect), role);
            return;
        }
        if (isFramedTextField(widget)) {
            drawField(option, painter, widget);
            return;
        }
        if (const auto *shaped = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            if (shaped->frameShape == QFrame::HLine || shaped->frameShape == QFrame::VLine)
                return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    case CE_ItemViewItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            // A selected tile sits on the primary container, so its text takes that role's colour.
            QStyleOptionViewItem tile = *item;
            tile.palette.setColor(QPalette::HighlightedText, m_theme.colors.onPrimaryContainer);
            QProxyStyle::drawControl(element, &tile, painter, widget);
        }
        return;
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return; // dividers keep their room but stay invisible
            QStyleOptionMenuItem plain = *item;
            if (item->state & State_Selected) {
                const QRectF r = QRectF(item->rect).adjusted(4, 0, -4, 0);
                m_theme.listTileShape.fill(painter, r, withAlpha(m_theme.colors.onSurface, 0.08));
                plain.state &= ~State_Selected;
            }
            plain.palette.setColor(QPalette::Window, Qt::transparent);
            QProxyStyle::drawControl(element, &plain, painter, widget);
        }
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void HouseStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (control == CC_ToolButton) {
        // An icon button has no surface of its own: without the ring the keyboard's place would not show on it.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            paintFocusRing(painter, QRectF(option->rect), m_theme.buttonShape.cut);
            painter->restore();
        }
        return;
    }
    if (control == CC_ComboBox) {
        // A drop-down is a field: the same fill and strokes, with the arrow at its end.
        drawField(option, painter, widget);
        QStyleOption arrow = *option;
        arrow.rect = proxy()->subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        arrow.palette.setColor(QPalette::ButtonText, m_theme.colors.onSurfaceVariant);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect HouseStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                 const QWidget *widget) const
{
    QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
    // A drop-down's text starts where a line edit's does.
    if (control == CC_ComboBox && sub == SC_ComboBoxEditField)
        r.adjust(8, 0, 0, 0);
    return r;
}

QSize HouseStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_PushButton: {
        const bool chip = variantOf(option, widget) == QLatin1String("chip");
        s.setWidth(std::max(s.width(), size.width() + (chip ? 32 : 48)));
        s.setHeight(std::max(s.height(), chip ? 32 : 40));
        break;
    }
    case CT_LineEdit:
        s.setHeight(std::max(s.height(), 44));
        break;
    case CT_ItemViewItem:
        s.setHeight(std::max(s.height(), 36));
        break;
    case CT_ComboBox:
        s.setHeight(std::max(s.height(), 40));
        break;
    case CT_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && item->menuItemType != QStyleOptionMenuItem::Separator) {
            const int height = std::max(s.height(), menuRowHeightOf(widget));
            // Fusion paints the check column four fifths of the row high, but reserves only the icon's
            // width for it: a taller row would cut its longest entry's text in the middle.
            const int painted = std::max(int(height * 0.79), std::max(item->maxIconWidth, 21));
            s.setWidth(s.width() + std::max(0, painted - std::max(item->maxIconWidth, 14)));
            s.setHeight(height);
        }
        break;
    default:
        break;
    }
    return s;
}

int HouseStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 0;
    case PM_SmallIconSize:
        if (menuRowHeightOf(widget) > 36)
            return tallMenuIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_MenuVMargin:
        return 8;
    case PM_MenuHMargin:
        return 4;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        if (qobject_cast<const QCheckBox *>(widget))
            return QProxyStyle::pixelMetric(metric, option, widget) + 2 * checkRingRoom;
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int HouseStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_Menu_Scrollable:
        return 1;
    case SH_LineEdit_PasswordCharacter: {
        // The platform's black circle is missing from the house fonts, and the fallback font's
        // stands as tall as a capital; the bullet they carry sits at the x-height.
        constexpr char16_t bullet = 0x2022;
        const QFontMetrics metrics = widget ? widget->fontMetrics() : QFontMetrics(QApplication::font());
        if (metrics.inFontUcs4(bullet))
            return bullet;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void onThemeChange(QWidget *widget, std::function<void(const AppTheme &)> apply, const char *key)
{
    VexarinThemeWatch::follow(widget, [widget, apply = std::move(apply)] { apply(HouseStyle::themeOf(widget)); }, key);
}

void setTextColour(QWidget *label, QColor TonalScheme::*role)
{
    onThemeChange(label, [label, role](const AppTheme &theme) { setTextColour(label, theme.colors.*role); },
                  "textColour");
}

void setTextColour(QWidget *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

} // namespace lumaroq
