#include "vexarin_ai/features/desktop/quick_ask_layer.h"

#include <QVBoxLayout>

namespace lumaroq {

QuickAskLayer::QuickAskLayer(DesktopController *desktop, QWidget *child, QWidget *parent)
    : QWidget(parent), m_desktop(desktop), m_child(child)
{
    setObjectName(QStringLiteral("quick-ask-layer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_child)
        column->addWidget(m_child);
}

} // namespace lumaroq
