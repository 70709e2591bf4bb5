#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// What the runner hands the application library's entry point: the program's arguments (the first
// may be the deep link it was started with) and where the application puts its root.
struct LumaroqAppHost {
    QStringList arguments;
    // Called once, when the root is ready; the runner places it in its window and shows the window.
    std::function<void(QWidget *root)> showRoot;
};

// The one function the application library exports.
using LumaroqAppEntry = bool (*)(LumaroqAppHost *host);
inline constexpr const char *lumaroqAppEntryName = "lumaroq_app_main";
