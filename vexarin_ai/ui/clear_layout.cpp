#include "vexarin_ai/ui/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace lumaroq {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace lumaroq
