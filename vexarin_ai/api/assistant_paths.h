#pragma once

#include <QString>

namespace lumaroq {

// An id as one segment of an assistant path: percent-encoded as a URI component (everything but the
// ASCII letters, the digits and - _ . ! ~ * ' ( ) as escaped UTF-8 bytes), so that it can never add
// a segment or a query.
//
// An empty id and the ids "." and ".." fail with a VexarinArgumentError named "id": the HTTP client
// decodes "%2E" back to "." and removes dot segments before sending, and an empty segment names the
// collection, so any of these would reach another resource than the one asked for.
QString assistantPathSegment(const QString &id);

} // namespace lumaroq
