#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// JSON as the service sends it. Ordered, because member order carries meaning in several bodies
// (field errors, recipe parameters, tool arguments), and with exact 64-bit integers.
using Json = nlohmann::ordered_json;

// The lenient readers every record of the service is built with. A missing member takes a default;
// none of them throws.
namespace json {

// The member `key` of an object, or null when `j` is not an object or has no such member.
const Json &member(const Json &j, std::string_view key);

// {"data": …} gives what is under "data" (even null); anything else is given back unchanged.
const Json &unwrap(const Json &j);

// A text field: a text as it is (not trimmed); a number, a flag, a list or an object in its text
// form (ids may come as numbers); a missing member (null) gives the fallback.
QString text(const Json &j, const QString &fallback = {});
// The same, but a missing member gives none.
std::optional<QString> optText(const Json &j);
// Ids are text fields; the name says what the field is.
inline QString id(const Json &j) { return text(j); }

// A whole-number field: a fraction rounds to the nearest integer, halves away from zero; a text is
// read only when it holds a whole number ("7.5" reads as 0); anything else is 0.
qint64 integer(const Json &j);
std::optional<qint64> optInteger(const Json &j);

// A real-number field: numbers and number texts alike; anything else is 0.
double real(const Json &j);
std::optional<double> optReal(const Json &j);

// A flag: true for true, 1, "1" and "true"; everything else is false.
bool flag(const Json &j);

// A date field: read from texts only (VexarinDates); anything else is none.
std::optional<QDateTime> date(const Json &j);

// The text form of any value: a text as it is, numbers and flags as written in JSON, null as
// "null", objects and lists as compact JSON.
QString textForm(const Json &j);

// A text as it was written, every character kept (a leading byte-order mark too).
QString qs(std::string_view s);
inline std::string str(const QString &s) { return s.toStdString(); }

} // namespace json
