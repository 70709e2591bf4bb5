#include "vexarin_ai/features/desktop/quick_ask_layer.h"

#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

QuickAskView::QuickAskView(DesktopController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("quick-ask"));
    const AppTheme theme = HouseStyle::themeOf(this);
    setAutoFillBackground(true);
    onThemeChange(this, [this](const AppTheme &now) {
        QPalette surface = palette();
        surface.setColor(QPalette::Window, now.colors.surface);
        setPalette(surface);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->addStretch(1);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("quick-ask-field"));
    m_field->setPlaceholderText(AppStrings::forLocale(QLocale()).quickAskHint());
    m_field->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    m_field->setMinimumHeight(52);
    QAction *sparkle = m_field->addAction(QIcon(), QLineEdit::LeadingPosition);
    onThemeChange(m_field, [sparkle](const AppTheme &now) {
        sparkle->setIcon(lineIcon(LineIcon::Sparkle, now.colors.primary, 20));
    });
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    column->addStretch(1);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAskView::submit);
    setFocusProxy(m_field);
}

void QuickAskView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
    // Once more after the frame: the window may take the focus only when it is on screen.
    QPointer<QLineEdit> field(m_field);
    QTimer::singleShot(0, this, [field] {
        if (field && field->isVisible())
            field->setFocus();
    });
}

void QuickAskView::submit()
{
    if (m_field->text().trimmed().isEmpty()) {
        m_field->setFocus();
        return;
    }
    m_controller.submitQuickAsk(m_field->text());
}

bool QuickAskView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_controller.cancelQuickAsk();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QuickAskLayer::QuickAskLayer(DesktopController *desktop, QWidget *child, QWidget *parent)
    : QWidget(parent), m_desktop(desktop), m_child(child)
{
    setObjectName(QStringLiteral("quick-ask-layer"));
    if (m_child)
        m_child->setParent(this);
    if (m_desktop)
        connect(m_desktop, &DesktopController::quickAskActiveChanged, this, &QuickAskLayer::rebuild);
    rebuild();
}

QSize QuickAskLayer::childSize() const
{
    return m_child ? m_child->size() : QSize();
}

QSize QuickAskLayer::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QWidget::sizeHint();
}

QSize QuickAskLayer::minimumSizeHint() const
{
    // With quick ask the window must be able to shrink to the compact size.
    if (m_desktop || !m_child)
        return QSize(0, 0);
    return m_child->minimumSizeHint();
}

void QuickAskLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void QuickAskLayer::rebuild()
{
    const QSize now = size();
    const bool active = m_desktop && m_desktop->quickAskActive();
    QSize childAt = now;
    if (active) {
        m_compactSize = now;
        childAt = m_fullSize.value_or(now);
    } else if (!m_compactSize || now != *m_compactSize) {
        m_fullSize = now;
        m_compactSize.reset();
    } else {
        // The window has not grown back yet in the first frames after quick ask ended.
        childAt = m_fullSize.value_or(now);
    }
    if (m_child) {
        m_child->setGeometry(QRect(QPoint(0, 0), childAt));
        m_child->setVisible(!active);
    }
    if (active && !m_view) {
        m_view = new QuickAskView(*m_desktop, this);
        m_view->setGeometry(rect());
        m_view->show();
        m_view->raise();
        m_view->setFocus();
    } else if (active) {
        m_view->setGeometry(rect());
    } else if (m_view) {
        QuickAskView *old = m_view;
        m_view = nullptr;
        old->hide();
        old->deleteLater();
    }
}

} // namespace lumaroq
