#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QString>

class QColor;
class QToolButton;
class QWidget;

namespace lumaroq {

// A flat 18-pixel line-icon button with its tooltip, which is also its accessible name, and its key.
QToolButton *iconButton(LineIcon icon, const QColor &colour, const QString &tip, const QString &key,
                        QWidget *parent = nullptr);

} // namespace lumaroq
