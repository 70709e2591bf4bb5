#include "vexarin_ai/ui/back_button.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QPointer>
#include <QToolButton>

namespace lumaroq {

QToolButton *backButton(QWidget *page, const QString &key, const QString &tip, QWidget *parent)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(key);
    back->setArrowType(page->layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    back->setAutoRaise(true);
    back->setToolTip(tip);
    QPointer<QWidget> target(page);
    QObject::connect(back, &QToolButton::clicked, back, [target] {
        if (auto *navigator = target ? VexarinNavigator::of(target) : nullptr)
            navigator->pop();
    });
    return back;
}

} // namespace lumaroq
