#include "vexarin_auth/api/vexarin_auth_reading.h"

#include <cmath>
#include <limits>

namespace vexarin_auth {

std::optional<QString> nonBlank(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString t = json::qs(value.get_ref<const std::string &>()).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<qint64> wholeNumber(const Json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

} // namespace vexarin_auth
