#pragma once

#include <qcoro/qcorotask.h>

namespace lumaroq {

// Lets a started task run on to its end with nobody waiting for it. Such tasks guard themselves
// (they check their objects after every suspension) and report their failures through their
// controllers, so nothing is left to do here.
inline void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace lumaroq
