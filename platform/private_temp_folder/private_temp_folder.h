#pragma once

#include <QString>

namespace lumaroq {

// A folder of the temporary directory that only this user can enter: the stem followed by "-" and
// the user's id, made with mode 700 when missing, and trusted only when it is a folder (not a
// link) owned by the user and closed to everyone else. Throws std::runtime_error otherwise.
QString privateTempFolder(const QString &stem);

} // namespace lumaroq
