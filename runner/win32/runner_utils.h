#pragma once

// The runner's small Win32 utilities: the instance mutex, the search for the running instance's
// window, the debug console, the command line and UTF-16 to UTF-8. Qt-free.
#include <windows.h>

#include <string>
#include <vector>

namespace lumaroq {

// The one window class of the runner; the instance search compares against it.
inline constexpr wchar_t runnerWindowClass[] = L"LUMAROQ_RUNNER_WINDOW";

// The session-local mutex name of one executable path (see runner/instance_name.h).
std::wstring BuildInstanceMutexName(const std::wstring &path);

// What the window search is handed: the executable path, the own process and the window found.
struct InstanceSearch {
    std::wstring executablePath;
    DWORD processId = 0;
    HWND found = nullptr;
};

// EnumWindows callback; lparam is an InstanceSearch. Stops at the first top-level window of the
// runner's class that belongs to another process running the same executable (path compared
// ignoring case).
BOOL CALLBACK FindInstanceWindowProc(HWND window, LPARAM search);

// Restores (when minimised) or shows (when hidden) the running instance's window and brings it to
// the foreground. False when no such window was found.
bool BringInstanceWindowForward(const std::wstring &executablePath);

// A console of its own for a program started from a debugger without one, with the C and C++
// standard streams on it.
void OpenDebugConsole();

// The arguments after the program path, each converted with WideToUtf8.
std::vector<std::string> ReadCommandLineArguments();

// UTF-16 to UTF-8; null, empty and invalid text (an unpaired surrogate) give the empty text. At most
// 32767 units are read.
std::string WideToUtf8(const wchar_t *text);

} // namespace lumaroq
