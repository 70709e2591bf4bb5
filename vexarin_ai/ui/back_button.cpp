#include "vexarin_ai/ui/back_button.h"

#include "vexarin_kit/ui/vexarin_back_button.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QPointer>

namespace lumaroq {

QToolButton *backButton(QWidget *page, const QString &key, const QString &tip, QWidget *parent)
{
    // The house arrow follows the palette, so a change of theme recolours it.
    auto *back = new VexarinBackButton(parent);
    back->setObjectName(key);
    back->setToolTip(tip);
    back->setAccessibleName(tip);
    QPointer<QWidget> target(page);
    QObject::connect(back, &QToolButton::clicked, back, [target] {
        if (auto *navigator = target ? VexarinNavigator::of(target) : nullptr)
            navigator->pop();
    });
    return back;
}

} // namespace lumaroq
