#include "vexarin_ai/ui/icon_button.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QLabel>
#include <QToolButton>

namespace lumaroq {

QToolButton *iconButton(LineIcon icon, const QColor &colour, const QString &tip, const QString &key, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(lineIcon(icon, colour));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QToolButton *mutedIconButton(LineIcon icon, const QString &tip, const QString &key, QWidget *parent)
{
    auto *button = iconButton(icon, QColor(), tip, key, parent);
    setThemeIcon(button, icon, &TonalScheme::onSurfaceVariant);
    return button;
}

void setThemeIcon(QAbstractButton *button, LineIcon icon, QColor TonalScheme::*role, int size)
{
    const auto apply = [button, icon, role, size](const AppTheme &theme) {
        button->setIcon(lineIcon(icon, theme.colors.*role, size));
    };
    onThemeChange(button, apply, "themeIcon");
}

void setThemePicture(QLabel *label, LineIcon icon, QColor TonalScheme::*role, int size)
{
    const auto apply = [label, icon, role, size](const AppTheme &theme) {
        label->setPixmap(lineIcon(icon, theme.colors.*role, size).pixmap(size, size));
    };
    onThemeChange(label, apply, "themePicture");
}

} // namespace lumaroq
