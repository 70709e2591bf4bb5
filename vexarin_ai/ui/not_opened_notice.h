#pragma once

#include <QUrl>

#include <chrono>

class QWidget;

namespace lumaroq {

class AppStrings;

// How long the offer to copy an address that could not be opened stays: long enough to read it and reach for it.
inline constexpr std::chrono::milliseconds notOpenedOfferDuration {10000};

// Tells the user, in the snack bar of from's window, that no application opened the address, with the offer to copy
// it (the copy is confirmed with "Copied"). Nothing without a snack-bar host there.
void tellNotOpened(QWidget *from, const AppStrings &strings, const QUrl &address);

} // namespace lumaroq
