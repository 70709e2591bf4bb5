#pragma once

#include "vexarin_ai/app/app_entry.h"

#include <QStringList>

class HostWindow;
namespace lumaroq {
class SingleInstance;
}

// Before the application object exists: what the program's libraries must register by then.
void prepareProgram();

// Once it exists: the program's name and version.
void nameProgram();

// What the runner hands the application library's entry point: the arguments, the window that takes
// the root and shows it, the window's channel, and the links that later starts hand to the single
// instance (none without one).
LumaroqAppHost programHost(HostWindow &window, QStringList arguments, lumaroq::SingleInstance *instance);
