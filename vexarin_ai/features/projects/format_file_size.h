#pragma once

#include <QString>

namespace lumaroq {

// A file's size for a list: "512 B" below 1024 bytes, whole kilobytes ("2 KB") below 1048576,
// else megabytes with one decimal ("1.0 MB"). The separator is a point in every language.
QString formatFileSize(qint64 bytes);

} // namespace lumaroq
