// The application library's entry point: starts the program inside the runner's application.
#include "vexarin_ai/app/app_entry.h"
#include "vexarin_ai/app/program.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) bool lumaroq_app_main(LumaroqAppHost *host)
{
    if (!host || !QCoreApplication::instance())
        return false;
    lumaroq::startProgram(*host);
    return true;
}
