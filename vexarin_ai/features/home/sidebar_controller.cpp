#include "vexarin_ai/features/home/sidebar_controller.h"

namespace lumaroq {

void SidebarController::toggle()
{
    m_collapsed = !m_collapsed;
    notify();
}

void SidebarController::expand()
{
    if (!m_collapsed)
        return;
    m_collapsed = false;
    notify();
}

} // namespace lumaroq
