#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace lumaroq {

// Opens an address (a web page, a mail link, a local file) in the user's default application, and
// completes with whether the system opened it. Opening is only known to have failed when the
// system's opener ends with a failure: one still running after a while has handed the address on
// (a browser started in its place keeps it until the browser ends), which counts as opened.
QCoro::Task<bool> launchUrl(QUrl address);

// launchUrl with the opener program and the wait given: the program is run with the address as its
// one argument; true when it ends with 0 or is still running after `patience`, false when it ends
// otherwise or cannot start. An opener still running is left to itself, never ended.
QCoro::Task<bool> launchUrlWith(QString opener, QUrl address, std::chrono::milliseconds patience);

} // namespace lumaroq
