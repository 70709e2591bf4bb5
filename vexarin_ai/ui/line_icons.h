#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace lumaroq {

// The program's line icons (composer, model picker, message actions, empty home, working line,
// images, projects), drawn on an 18-unit grid.
enum class LineIcon {
    Attach, Mic, StopCircle, Send, Stop, Tune, Close, UploadFile, File, Check,
    Copy, Speaker, Image, TrendingUp, Refresh, Branch, Undo, Pencil,
    Code, Cube, Hub, Bulb, ArrowNorthWest, ArrowDown,
    // Task steps and the working line.
    Wrench, Sparkle, Shield, Computer, Info, ChevronDown, ChevronUp,
    // Generated images.
    ImageOff, Download,
    // Projects.
    Folder, FolderOff, Add, Bin, Chat, NewChat, Upload,
};

// Paints the icon into rect in the colour.
void paintLineIcon(QPainter &painter, LineIcon kind, const QRectF &rect, const QColor &colour);
// The icon at size × size logical pixels, sharp on screens of twice the density.
QIcon lineIcon(LineIcon kind, const QColor &colour, int size = 18);

} // namespace lumaroq
