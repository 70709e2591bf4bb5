#include "vexarin_ai/bridge/process_tree.h"

#include <QProcess>

#include <signal.h>
#include <unistd.h>

namespace lumaroq {

void runInOwnProcessGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void killProcessTree(qint64 pid)
{
    if (pid <= 0)
        return;
    // The group id is the child's pid; the group outlives the child, so its descendants are reached
    // even after the child itself has exited.
    ::kill(-static_cast<pid_t>(pid), SIGKILL);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace lumaroq
