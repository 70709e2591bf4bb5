#include "platform/script_engine/script_engine.h"

#include "platform/late_library/late_library.h"

namespace lumaroq {

LateLibrary<ScriptEngineLibrary> &scriptEngineLibrary()
{
    static LateLibrary<ScriptEngineLibrary> library(QStringLiteral("script_engine"));
    return library;
}

} // namespace lumaroq
