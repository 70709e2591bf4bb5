#pragma once

// The runner's top-level window: aware of the monitor's DPI, with the system's light or dark title
// bar, one child filling its client area, and optionally the end of the message loop when it is
// destroyed. Qt-free.
#include <windows.h>

#include <optional>

namespace lumaroq {

// Logical units (96 dots per inch) to pixels at a DPI, cut toward zero.
int ScaleForDpi(int logical, UINT dpi);

// Whether the user's apps use the dark mode: none when the setting cannot be read.
std::optional<bool> ReadSystemDarkMode();

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };
    static constexpr Size minimumLogicalSize {720, 520};

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the native window hidden; origin and size in units of 96 dots per inch, scaled to the
    // monitor nearest the origin.
    bool Create(const wchar_t *title, Point origin, Size size);
    void Destroy();
    // Shows the window normally; whether it was visible before.
    bool Show();
    RECT ClientArea() const;
    void AttachContent(HWND content);
    void SetQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    HWND Handle() const { return m_window; }

    // Title bar dark exactly when the user's apps use the dark mode; unchanged when unreadable.
    static void ApplySystemTheme(HWND window);
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroying() {}

    // The DPI of a monitor and of a window, as the UI engine reports them.
    virtual UINT MonitorDpi(HMONITOR monitor) const;
    virtual UINT WindowDpi(HWND window) const;

private:
    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;

    static int s_liveCount;
    static bool s_classRegistered;
};

} // namespace lumaroq
