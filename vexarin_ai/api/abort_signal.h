#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <functional>
#include <utility>

namespace lumaroq {

// A one-shot, shared signal that ends a request at any stage. Copies share one state; once fired
// it stays fired. A default-constructed signal can never fire.
class AbortSignal {
public:
    static AbortSignal create() { return AbortSignal(VexarinSharedFuture<void>::pending()); }
    AbortSignal() = default;

    void abort() const { m_fired.complete(); }
    bool isAborted() const { return m_fired.isDone(); }
    bool canAbort() const { return m_fired.isValid(); }
    // Completes when the signal fires (never for a signal that cannot fire).
    const VexarinSharedFuture<void> &fired() const { return m_fired; }

    // Runs the callback when the signal fires, while the returned watch lives.
    class Watch {
    public:
        Watch() = default;
        Watch(VexarinSharedFuture<void> fired, quint64 id) : m_fired(std::move(fired)), m_id(id) { }
        Watch(Watch &&other) noexcept : m_fired(std::move(other.m_fired)), m_id(std::exchange(other.m_id, 0)) { }
        Watch &operator=(Watch &&other) noexcept
        {
            std::swap(m_fired, other.m_fired);
            std::swap(m_id, other.m_id);
            return *this;
        }
        ~Watch() { m_fired.dropCallback(m_id); }

    private:
        VexarinSharedFuture<void> m_fired;
        quint64 m_id = 0;
    };
    [[nodiscard]] Watch onAbort(std::function<void()> callback) const
    {
        const quint64 id = m_fired.whenDone(std::move(callback));
        return Watch(m_fired, id);
    }

private:
    explicit AbortSignal(VexarinSharedFuture<void> fired) : m_fired(std::move(fired)) { }
    VexarinSharedFuture<void> m_fired;
};

} // namespace lumaroq
