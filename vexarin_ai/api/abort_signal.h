#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"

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

private:
    explicit AbortSignal(VexarinSharedFuture<void> fired) : m_fired(std::move(fired)) { }
    VexarinSharedFuture<void> m_fired;
};

} // namespace lumaroq
