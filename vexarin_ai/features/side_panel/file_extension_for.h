#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

// The file extension (without the dot) for code of the fence's language: the known languages' own, else a short
// plain name itself (1 to 8 lower-case letters or digits), else "txt".
QString fileExtensionFor(const std::optional<QString> &language);

} // namespace lumaroq
