#pragma once

// System-wide hot keys on Windows: RegisterHotKey on a message-only window of the calling thread,
// whose WM_HOTKEY runs the registration's action. Qt-free; the platform's SystemHotKeys wraps it.
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lumaroq {

struct Win32HotKeyFailure {
    // "taken" when another program holds the combination, "unavailable" otherwise.
    std::string code;
    std::string message;
    DWORD systemError = 0;
};

class Win32HotKeys {
public:
    Win32HotKeys();
    ~Win32HotKeys();
    Win32HotKeys(const Win32HotKeys &) = delete;
    Win32HotKeys &operator=(const Win32HotKeys &) = delete;

    // Space with the given modifiers, without auto-repeat. Registering an id again replaces it.
    // Empty on success.
    std::optional<Win32HotKeyFailure> Register(const std::string &id, bool control, bool alt, bool shift,
                                               std::function<void()> onKeyDown);
    // An unknown id is fine.
    void Unregister(const std::string &id);
    void UnregisterAll();

    // The window whose messages carry the presses; they arrive through the thread's message loop.
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    struct Entry {
        int atom;
        std::function<void()> onKeyDown;
    };
    HWND m_window = nullptr;
    int m_nextAtom = 1;
    std::map<std::string, Entry> m_keys;
};

} // namespace lumaroq
