#include "vexarin_ai/features/chat/answer/copied_state.h"

#include <QTimer>

namespace lumaroq {

namespace {

class PreciseTimer : public CopiedState::Timer {
public:
    PreciseTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the state a tenth of a second early
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_expired)
                m_expired();
        });
    }

    void start(std::chrono::milliseconds wait, std::function<void()> expired) override
    {
        m_expired = std::move(expired);
        m_timer.start(wait); // restarts a running timer
    }

private:
    QTimer m_timer;
    std::function<void()> m_expired;
};

} // namespace

std::function<std::unique_ptr<CopiedState::Timer>()> CopiedState::makeTimer = [] {
    return std::unique_ptr<Timer>(std::make_unique<PreciseTimer>());
};

CopiedState::CopiedState(QObject *parent) : QObject(parent), m_timer(makeTimer()) {}

CopiedState::~CopiedState() = default;

void CopiedState::start()
{
    m_timer->start(std::chrono::milliseconds(kMilliseconds), [this] {
        m_on = false;
        emit changed();
    });
    if (m_on)
        return;
    m_on = true;
    emit changed();
}

} // namespace lumaroq
