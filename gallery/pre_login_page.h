#pragma once

#include <QWidget>

namespace lumaroq {

// A signed-out page as the account screens will stand in it: the pre-login frame with the mark
// header, a field and the standard failure view of a service that cannot be reached.
QWidget *makePreLoginPage(const QLocale &locale);

} // namespace lumaroq
