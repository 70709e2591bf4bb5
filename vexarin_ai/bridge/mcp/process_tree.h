#pragma once

#include <QtGlobal>

class QProcess;

namespace lumaroq {

// Starts the child in a process group of its own, so that everything it starts can be ended with
// it. Call before QProcess::start.
void runInOwnProcessGroup(QProcess &process);

// Ends a process started with runInOwnProcessGroup together with every process of its group, at
// once and without letting them clean up.
void killProcessTree(qint64 pid);

// Ends what is left of the group of a process started with runInOwnProcessGroup, also after the
// process itself has exited and been reaped: what it started may live on without it.
void killProcessGroup(qint64 pid);

} // namespace lumaroq
