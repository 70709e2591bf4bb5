#pragma once

#include "vexarin_ai/app/app_entry.h"

#include <QString>

namespace lumaroq {

struct StartedApp;

// What the program tests choose; the program itself always starts with the defaults.
struct ProgramOptions {
    // The service's origin without a trailing slash. Empty: the base URL of the build.
    QString site;
};

// The application library's start inside the runner's application: the window channel's link, the
// sandboxed preview, the start-up with its composition root and the deep links the host hands
// over. The start-up runs on; its objects live until stopProgram() or the application's end.
void startProgram(const LumaroqAppHost &host, ProgramOptions options = {});

// What the start-up made so far; null until it has shown the root, and after stopProgram().
StartedApp *startedProgram();

// Tears the program's objects down, the root first (its views listen to the composition root), then
// ends the script engines' threads. Runs by itself when the application is about to quit; safe to
// call twice.
void stopProgram();

} // namespace lumaroq
