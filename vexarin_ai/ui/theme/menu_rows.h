#pragma once

namespace lumaroq {

// The house's menus have rows 36 pixels high with 16-pixel icons. A menu that stands taller (the
// conversation library's are 48 with 18-pixel icons) carries its row height in this dynamic
// property; the house style then gives its entries that height and 18-pixel icons.
inline constexpr const char *menuRowHeightProperty = "houseMenuRowHeight";
inline constexpr int tallMenuRowHeight = 48;
inline constexpr int tallMenuIconSize = 18;

} // namespace lumaroq
