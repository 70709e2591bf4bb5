#include "runner/win32/win32_window.h"

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

// A window on a monitor of a chosen DPI.
class WindowAtDpi : public Win32Window {
public:
    explicit WindowAtDpi(UINT dpi) : m_dpi(dpi) {}
    int created = 0;
    int destroying = 0;

protected:
    UINT MonitorDpi(HMONITOR) const override { return m_dpi; }
    UINT WindowDpi(HWND) const override { return m_dpi; }
    bool OnCreate() override
    {
        ++created;
        return true;
    }
    void OnDestroying() override { ++destroying; }

private:
    UINT m_dpi;
};

SIZE minimumTrackSize(HWND window)
{
    MINMAXINFO info {};
    info.ptMinTrackSize = {1, 1};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return {info.ptMinTrackSize.x, info.ptMinTrackSize.y};
}

} // namespace

TEST(Win32WindowTest, ScalesLogicalUnitsTowardZero)
{
    struct Case {
        int logical;
        UINT dpi;
        int pixels;
    };
    const Case cases[] = {{1280, 144, 1920}, {720, 144, 1080}, {520, 144, 780}, {10, 144, 15},
                          {720, 96, 720},    {7, 120, 8},       {1280, 168, 2240}, {3, 144, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(ScaleForDpi(c.logical, c.dpi), c.pixels) << c.logical << " at " << c.dpi;
}

TEST(Win32WindowTest, IsMadeHiddenAtTheMonitorsScaleWithItsMinimumSize)
{
    WindowAtDpi window(144);
    ASSERT_TRUE(window.Create(L"Lumaroq", {10, 10}, {1280, 720}));
    EXPECT_EQ(window.created, 1);
    HWND handle = window.Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(IsWindowVisible(handle)) << "hidden until its first frame";
    RECT frame {};
    GetWindowRect(handle, &frame);
    EXPECT_EQ(frame.left, 15);
    EXPECT_EQ(frame.top, 15);
    EXPECT_EQ(frame.right - frame.left, 1920);
    EXPECT_EQ(frame.bottom - frame.top, 1080);

    const SIZE minimum = minimumTrackSize(handle);
    EXPECT_EQ(minimum.cx, 1080);
    EXPECT_EQ(minimum.cy, 780);

    // The compact quick-ask window stays on top and has no minimum of its own.
    SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(minimumTrackSize(handle).cx, 1);

    EXPECT_FALSE(window.Show()) << "it was hidden before";
    EXPECT_TRUE(IsWindowVisible(handle));
}

TEST(Win32WindowTest, FollowsTheSuggestedRectangleAndEndsTheLoopWhenDestroyed)
{
    WindowAtDpi window(96);
    ASSERT_TRUE(window.Create(L"Lumaroq", {10, 10}, {1280, 720}));
    HWND handle = window.Handle();
    RECT suggested {100, 120, 100 + 1600, 120 + 900};
    SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    RECT frame {};
    GetWindowRect(handle, &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 120);
    EXPECT_EQ(frame.right - frame.left, 1600);
    EXPECT_EQ(frame.bottom - frame.top, 900);

    // The content fills the client area, also after a resize.
    HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, handle, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    window.AttachContent(content);
    SetWindowPos(handle, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT area = window.ClientArea();
    RECT child {};
    GetClientRect(content, &child);
    EXPECT_EQ(child.right, area.right);
    EXPECT_EQ(child.bottom, area.bottom);

    window.SetQuitWhenClosed(true);
    DestroyWindow(handle);
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_GE(window.destroying, 1);
    MSG message {};
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit) << "the message loop ends";
}

TEST(ApplySystemThemeTest, ReadsTheAppsModeOfTheUser)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    HKEY personalize = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr),
              ERROR_SUCCESS);
    struct Case {
        const char *why;
        std::optional<DWORD> light;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"dark apps", DWORD(0), true},
        {"light apps", DWORD(1), false},
        {"no setting", std::nullopt, std::nullopt},
    };
    WindowAtDpi window(96);
    ASSERT_TRUE(window.Create(L"Lumaroq", {10, 10}, {1280, 720}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.light)
            RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&*c.light),
                           sizeof(DWORD));
        else
            RegDeleteValueW(personalize, L"AppsUseLightTheme");
        EXPECT_EQ(ReadSystemDarkMode(), c.dark);
        // The colourisation message applies it again; it must not fail either way.
        SendMessageW(window.Handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    }
    RegCloseKey(personalize);
}
