#pragma once

#include <ctime>

namespace lumaroq::test {

// The processor time the calling thread has used, in seconds: what a piece of work on this thread costs, whatever
// else the machine runs meanwhile. Wall time on a busy machine also counts the time other processes held the core.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace lumaroq::test
