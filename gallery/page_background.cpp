#include "gallery/page_background.h"

#include <QWidget>

namespace lumaroq {

QWidget *makeBackgroundPage(const AppTheme &theme)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, theme.pageBackground);
    page->setPalette(p);
    return page;
}

} // namespace lumaroq
