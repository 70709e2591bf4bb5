#pragma once

// Qt-free: the Win32 runner builds it with mingw-w64 too.
#include <cstdint>
#include <string>
#include <string_view>

namespace lumaroq {

// The fixed start of every instance name: the session-local namespace and the program's identifier.
inline constexpr std::u16string_view instanceNamePrefix = u"Local\\ai.vexarin.lumaroq.";

// 64-bit FNV-1a over the path as UTF-16 little-endian bytes (two a unit, low byte first, no
// terminator), after lower-casing A to Z only: every other unit keeps its case, so that the name
// does not depend on the locale.
std::uint64_t instancePathHash(std::u16string_view path);

// The prefix followed by the hash in decimal: one name per executable path, whatever the case of its
// ASCII letters.
std::u16string BuildInstanceMutexName(std::u16string_view path);

} // namespace lumaroq
