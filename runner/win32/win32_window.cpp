#include "runner/win32/win32_window.h"

#include "runner/win32/runner_utils.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace lumaroq {
namespace {

constexpr DWORD immersiveDarkModeAttribute = 20;
constexpr int iconResource = 101;

} // namespace

int Win32Window::s_liveCount = 0;
bool Win32Window::s_classRegistered = false;

int ScaleForDpi(int logical, UINT dpi)
{
    return static_cast<int>(logical * (static_cast<double>(dpi) / 96.0));
}

std::optional<bool> ReadSystemDarkMode()
{
    DWORD light = 0;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

Win32Window::Win32Window()
{
    ++s_liveCount;
}

Win32Window::~Win32Window()
{
    --s_liveCount;
    Destroy();
}

bool Win32Window::Create(const wchar_t *title, Point origin, Size size)
{
    Destroy();
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!s_classRegistered) {
        WNDCLASSW windowClass {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = module;
        windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(iconResource));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = runnerWindowClass;
        RegisterClassW(&windowClass);
        s_classRegistered = true;
    }
    const POINT at {origin.x, origin.y};
    const UINT dpi = MonitorDpi(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST));
    HWND window = CreateWindowExW(0, runnerWindowClass, title, WS_OVERLAPPEDWINDOW, ScaleForDpi(origin.x, dpi),
                                  ScaleForDpi(origin.y, dpi), ScaleForDpi(size.width, dpi),
                                  ScaleForDpi(size.height, dpi), nullptr, nullptr, module, this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return OnCreate();
}

void Win32Window::Destroy()
{
    OnDestroying();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveCount == 0 && s_classRegistered) {
        UnregisterClassW(runnerWindowClass, nullptr);
        s_classRegistered = false;
    }
}

bool Win32Window::Show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

RECT Win32Window::ClientArea() const
{
    RECT area {};
    GetClientRect(m_window, &area);
    return area;
}

void Win32Window::AttachContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT area = ClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

void Win32Window::ApplySystemTheme(HWND window)
{
    const std::optional<bool> dark = ReadSystemDarkMode();
    if (!dark)
        return;
    const BOOL on = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &on, sizeof on);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (HMODULE user32 = LoadLibraryW(L"User32.dll")) {
            using EnableScaling = BOOL(WINAPI *)(HWND);
            if (auto enable = reinterpret_cast<EnableScaling>(
                    reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
                enable(window);
            FreeLibrary(user32);
        }
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        Destroy();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT area = ClientArea();
            MoveWindow(m_content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_GETMINMAXINFO:
        // The compact quick-ask window stays on top and is smaller than the main window may be.
        if (!(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
            auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
            const UINT dpi = WindowDpi(window);
            info->ptMinTrackSize.x = ScaleForDpi(minimumLogicalSize.width, dpi);
            info->ptMinTrackSize.y = ScaleForDpi(minimumLogicalSize.height, dpi);
        }
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

UINT Win32Window::MonitorDpi(HMONITOR monitor) const
{
    UINT x = 96;
    UINT y = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return x;
}

UINT Win32Window::WindowDpi(HWND window) const
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi ? dpi : 96;
}

} // namespace lumaroq
