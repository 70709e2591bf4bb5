// A test executable is not the runner, with the script engine's library in a data/ beside it: its tests highlight
// code and typeset formulas with the library the build made. A test that wants none names another path before the
// engine's first use.
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"

#include <gtest/gtest.h>

namespace lumaroq::test {
namespace {

struct BuiltScriptEngine : ::testing::Environment {
    void SetUp() override { scriptEngineLibrary().options().path = QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY); }
};

[[maybe_unused]] ::testing::Environment *const builtScriptEngine =
    ::testing::AddGlobalTestEnvironment(new BuiltScriptEngine);

} // namespace
} // namespace lumaroq::test
