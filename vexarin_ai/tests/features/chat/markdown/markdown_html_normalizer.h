#pragma once

#include <string>

namespace lumaroq::test {

// Normalises HTML the way the CommonMark test harness does before comparing: tag and attribute names lower-cased,
// attributes sorted, self-closing slashes dropped, character references resolved and re-escaped, white space
// collapsed outside "pre" and removed next to block-level tags.
std::string normalizeHtml(const std::string &html);

} // namespace lumaroq::test
