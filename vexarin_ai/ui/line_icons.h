#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace lumaroq {

// The program's line icons, drawn on an 18-unit grid.
enum class LineIcon {
    Attach, Mic, StopCircle, Send, Stop, Tune, Close, UploadFile, File, Check,
    // The desktop integration's and the bridge's.
    Desktop, Sparkle, Link, LinkOff, AddLink, Cube, Architecture, House, Code, Terminal, Folder, NewFolder,
    OpenInNew, Warning, Error,
    // The updater's.
    Update,
    // The settings'.
    Person, Palette, Key, Logout, ChevronRight, ChevronLeft, BrightnessAuto, LightMode, DarkMode,
    // Task steps and the working line.
    Wrench, Shield, Computer, Info, ChevronDown, ChevronUp,
    // Generated images.
    Refresh, ImageOff, Copy, Download,
    // Message actions.
    Speaker, Image, TrendingUp, Branch, Undo, Pencil,
    // The chat page's, the empty home's and the projects'.
    Hub, Bulb, ArrowNorthWest, ArrowDown, FolderOff, Add, Bin, Chat, NewChat, Upload,
    // The conversation library's.
    Search, Sort, MoreHoriz, Pin, PinFilled, Archive, Unarchive,
    // The side panel's preview.
    WebOff,
    // The home shell's and the sidebar's.
    ChevronEnd, Sidebar, Settings,
};

// Paints the icon into rect in the colour.
void paintLineIcon(QPainter &painter, LineIcon kind, const QRectF &rect, const QColor &colour);
// The icon at size × size logical pixels, sharp on screens of twice the density.
QIcon lineIcon(LineIcon kind, const QColor &colour, int size = 18);

} // namespace lumaroq
