#include "vexarin_ai/features/chat/answer/copied_state.h"

namespace lumaroq {

CopiedState::CopiedState(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the state a tenth of a second early
    m_timer.setInterval(kMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_on = false;
        emit changed();
    });
}

void CopiedState::start()
{
    m_timer.start(); // restarts a running timer
    if (m_on)
        return;
    m_on = true;
    emit changed();
}

} // namespace lumaroq
