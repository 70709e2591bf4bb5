#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

#include <optional>

// The account library's own reading rules on top of the kit's lenient readers.
namespace vexarin_auth {

// A text that is not empty after trimming, trimmed; anything else is none.
std::optional<QString> nonBlank(const Json &value);
// A JSON number with no fraction; texts and fractions are none.
std::optional<qint64> wholeNumber(const Json &value);

} // namespace vexarin_auth
