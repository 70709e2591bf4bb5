#include "vexarin_ai/bridge/mcp/process_tree.h"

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
    killProcessGroup(pid);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void killProcessGroup(qint64 pid)
{
    if (pid <= 0)
        return;
    // The group id is the child's pid. The system gives that number to no other process while any
    // member of the group lives, so the group is reached safely even after the child was reaped.
    ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

} // namespace lumaroq
