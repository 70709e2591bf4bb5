#pragma once

namespace lumaroq {

// The side panel's width in a split of the total width at the fraction: the fraction's share, kept at least
// 320 wide and leaving at least 320 beside it; a split of 640 or less gives 320 (or the whole split when
// narrower).
double panelWidth(double total, double fraction);

} // namespace lumaroq
