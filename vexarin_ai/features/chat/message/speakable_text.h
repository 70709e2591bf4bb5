#pragma once

#include <QString>

namespace lumaroq {

// The plain lines to speak for an answer's markdown (GitHub-flavoured, characters such as "&" and
// "<" kept as written): emphasis, links and inline code read as their text; every paragraph,
// heading, list item, quote, table row and cell, and rule ends a line; code blocks and images are
// left out whole. White space runs inside a line become one space; empty lines are dropped.
QString speakableText(const QString &markdown);

} // namespace lumaroq
