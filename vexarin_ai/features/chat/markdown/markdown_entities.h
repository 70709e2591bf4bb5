#pragma once

#include <string_view>

namespace lumaroq {

// The UTF-8 text of a named character reference (the name without "&" and ";"), or empty when HTML knows no such name.
std::string_view lookupEntity(std::string_view name);

} // namespace lumaroq
