#include "vexarin_ai/features/update/update_ready_bar.h"

#include <QVBoxLayout>

namespace lumaroq {

UpdateReadyBar::UpdateReadyBar(AppUpdater *, QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_child)
        column->addWidget(m_child);
}

} // namespace lumaroq
