#pragma once

class QLayout;

namespace lumaroq {

// Empties a layout for new contents: its widgets leave their parent at once, so that nothing finds
// the old ones, and are deleted later, since the pressed button may be among them.
void clearLayout(QLayout *layout);

} // namespace lumaroq
