#include "vexarin_ai/features/chat/page/chat_column_insets.h"

namespace lumaroq {

QMargins chatColumnInsets(int availableWidth)
{
    constexpr int column = 760;
    int inset = availableWidth >= 600 ? 24 : 16;
    if (availableWidth - column > 2 * inset)
        inset = (availableWidth - column) / 2;
    return QMargins(inset, 0, inset, 0);
}

} // namespace lumaroq
