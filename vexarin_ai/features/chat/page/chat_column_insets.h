#pragma once

#include <QMargins>

namespace lumaroq {

// The left and right insets of the chat column for an available width (top and bottom are 0): 24
// from a width of 600, else 16, widened so that the column between them is at most 760 wide and
// centred. The message list, the composer area and the empty home share them, so that their edges
// line up.
QMargins chatColumnInsets(int availableWidth);

} // namespace lumaroq
