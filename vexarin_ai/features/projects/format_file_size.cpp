#include "vexarin_ai/features/projects/format_file_size.h"

#include <cmath>

namespace lumaroq {

QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    // QString::number is locale-independent, so the point stays a point.
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

} // namespace lumaroq
