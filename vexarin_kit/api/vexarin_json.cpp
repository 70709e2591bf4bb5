#include "vexarin_kit/api/vexarin_json.h"

#include "vexarin_kit/format/vexarin_dates.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace json {

namespace {

const Json &nullJson()
{
    static const Json value;
    return value;
}

std::optional<qint64> roundedWhole(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double rounded = std::round(d); // halves away from zero
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

std::optional<qint64> wholeFromText(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (int k = i; k < t.size(); ++k) {
        if (t[k] < u'0' || t[k] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> realFromText(const QString &s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

const Json &member(const Json &j, std::string_view key)
{
    if (!j.is_object())
        return nullJson();
    const auto it = j.find(key);
    return it == j.end() ? nullJson() : *it;
}

const Json &unwrap(const Json &j)
{
    if (j.is_object()) {
        const auto it = j.find("data");
        if (it != j.end())
            return *it;
    }
    return j;
}

QString qs(std::string_view s)
{
    // QString::fromUtf8 drops a byte-order mark at the start, which may be the text's own first
    // character (a file's content that the assistant writes, for one).
    if (!s.starts_with("\xEF\xBB\xBF"))
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(s.data(), qsizetype(s.size())));
}

QString textForm(const Json &j)
{
    if (j.is_string())
        return qs(j.get_ref<const std::string &>());
    return qs(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> optText(const Json &j)
{
    if (j.is_null())
        return std::nullopt;
    return textForm(j);
}

QString text(const Json &j, const QString &fallback)
{
    return j.is_null() ? fallback : textForm(j);
}

std::optional<qint64> optInteger(const Json &j)
{
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
                ? std::numeric_limits<qint64>::max()
                : static_cast<qint64>(u);
        }
        return j.get<std::int64_t>();
    }
    if (j.is_number_float())
        return roundedWhole(j.get<double>());
    if (j.is_string())
        return wholeFromText(qs(j.get_ref<const std::string &>()));
    return std::nullopt;
}

qint64 integer(const Json &j)
{
    return optInteger(j).value_or(0);
}

std::optional<double> optReal(const Json &j)
{
    if (j.is_number())
        return j.get<double>();
    if (j.is_string())
        return realFromText(qs(j.get_ref<const std::string &>()));
    return std::nullopt;
}

double real(const Json &j)
{
    return optReal(j).value_or(0.0);
}

bool flag(const Json &j)
{
    if (j.is_boolean())
        return j.get<bool>();
    if (j.is_number())
        return j.get<double>() == 1.0;
    if (j.is_string()) {
        const auto &s = j.get_ref<const std::string &>();
        return s == "1" || s == "true";
    }
    return false;
}

std::optional<QDateTime> date(const Json &j)
{
    if (!j.is_string())
        return std::nullopt;
    return VexarinDates::parse(qs(j.get_ref<const std::string &>()));
}

} // namespace json
