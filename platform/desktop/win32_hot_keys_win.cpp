#include "platform/desktop/win32_hot_keys_win.h"

namespace lumaroq {
namespace {

constexpr wchar_t windowClass[] = L"LUMAROQ_HOT_KEYS";

} // namespace

Win32HotKeys::Win32HotKeys()
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW registration {};
    registration.lpfnWndProc = Procedure;
    registration.hInstance = module;
    registration.lpszClassName = windowClass;
    // A second object finds the class registered already.
    RegisterClassW(&registration);
    m_window = CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32HotKeys::~Win32HotKeys()
{
    UnregisterAll();
    if (m_window)
        DestroyWindow(m_window);
}

std::optional<Win32HotKeyFailure> Win32HotKeys::Register(const std::string &id, bool control, bool alt, bool shift,
                                                         std::function<void()> onKeyDown)
{
    if (!m_window)
        return Win32HotKeyFailure {"unavailable", "No window for hot keys", GetLastError()};
    Unregister(id);
    UINT modifiers = MOD_NOREPEAT;
    if (control)
        modifiers |= MOD_CONTROL;
    if (alt)
        modifiers |= MOD_ALT;
    if (shift)
        modifiers |= MOD_SHIFT;
    const int atom = m_nextAtom++;
    if (!RegisterHotKey(m_window, atom, modifiers, VK_SPACE)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
            return Win32HotKeyFailure {"taken", "Another program uses this key combination", error};
        return Win32HotKeyFailure {"unavailable", "The key combination cannot be registered (" + std::to_string(error) + ")",
                                   error};
    }
    m_keys[id] = Entry {atom, std::move(onKeyDown)};
    return std::nullopt;
}

void Win32HotKeys::Unregister(const std::string &id)
{
    const auto found = m_keys.find(id);
    if (found == m_keys.end())
        return;
    UnregisterHotKey(m_window, found->second.atom);
    m_keys.erase(found);
}

void Win32HotKeys::UnregisterAll()
{
    for (const auto &[id, entry] : m_keys)
        UnregisterHotKey(m_window, entry.atom);
    m_keys.clear();
}

LRESULT CALLBACK Win32HotKeys::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *self = reinterpret_cast<Win32HotKeys *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_HOTKEY && self) {
        for (const auto &[id, entry] : self->m_keys)
            if (entry.atom == static_cast<int>(wparam)) {
                // A copy: the action may unregister its own key.
                const std::function<void()> action = entry.onKeyDown;
                if (action)
                    action();
                break;
            }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace lumaroq
