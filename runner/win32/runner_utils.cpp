#include "runner/win32/runner_utils.h"

#include "runner/instance_name.h"

#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <cwchar>
#include <iostream>

namespace lumaroq {

std::wstring BuildInstanceMutexName(const std::wstring &path)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::u16string name =
        lumaroq::BuildInstanceMutexName(std::u16string_view(reinterpret_cast<const char16_t *>(path.data()), path.size()));
    return std::wstring(reinterpret_cast<const wchar_t *>(name.data()), name.size());
}

BOOL CALLBACK FindInstanceWindowProc(HWND window, LPARAM lparam)
{
    auto *search = reinterpret_cast<InstanceSearch *>(lparam);
    wchar_t className[64] = {};
    if (GetClassNameW(window, className, 64) == 0 || _wcsicmp(className, runnerWindowClass) != 0)
        return TRUE;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId)
        return TRUE;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
    if (!process)
        return TRUE;
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL read = QueryFullProcessImageNameW(process, 0, image, &size);
    CloseHandle(process);
    if (!read || _wcsicmp(image, search->executablePath.c_str()) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool BringInstanceWindowForward(const std::wstring &executablePath)
{
    InstanceSearch search {executablePath, GetCurrentProcessId(), nullptr};
    EnumWindows(FindInstanceWindowProc, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    GetWindowPlacement(search.found, &placement);
    if (placement.showCmd == SW_SHOWMINIMIZED)
        ShowWindow(search.found, SW_RESTORE);
    else if (!IsWindowVisible(search.found))
        ShowWindow(search.found, SW_SHOW);
    SetForegroundWindow(search.found);
    return true;
}

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

std::vector<std::string> ReadCommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, 32767));
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), size, nullptr, nullptr) == 0)
        return {};
    return result;
}

} // namespace lumaroq
