#include "runner/win32/runner_utils.h"
#include "runner/win32/win32_window.h"

#include <gtest/gtest.h>

#include <string>

using namespace lumaroq;

TEST(BuildInstanceMutexNameTest, TheNameOfAPathIgnoresTheCaseOfAsciiLettersOnly)
{
    struct Case {
        const char *why;
        const wchar_t *path;
        const wchar_t *name;
    };
    const Case cases[] = {
        {"the empty path", L"", L"Local\\ai.vexarin.lumaroq.14695981039346656037"},
        {"an installed program", L"C:\\Program Files\\Lumaroq\\vexarin_ai.exe", L"Local\\ai.vexarin.lumaroq.7098794144972615590"},
        {"the same in capitals", L"C:\\PROGRAM FILES\\LUMAROQ\\VEXARIN_AI.EXE", L"Local\\ai.vexarin.lumaroq.7098794144972615590"},
        {"the same in small letters", L"c:\\program files\\lumaroq\\vexarin_ai.exe", L"Local\\ai.vexarin.lumaroq.7098794144972615590"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BuildInstanceMutexName(c.path), std::wstring(c.name));
    }
    EXPECT_NE(BuildInstanceMutexName(L"C:\\\u00C4\\vexarin_ai.exe"), BuildInstanceMutexName(L"C:\\\u00E4\\vexarin_ai.exe"));

    // The name works as a session-local mutex: a second creation finds the first.
    const std::wstring name = BuildInstanceMutexName(L"C:\\Lumaroq test\\vexarin_ai.exe");
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE second = CreateMutexW(nullptr, FALSE, BuildInstanceMutexName(L"c:\\lumaroq TEST\\VEXARIN_AI.exe").c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(first);
}

TEST(WideToUtf8Test, ConvertsValidTextAndGivesNothingForInvalidText)
{
    struct Case {
        const char *why;
        const wchar_t *text;
        std::string utf8;
    };
    const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
    const wchar_t lowAlone[] = {0xDC00, 0};
    const Case cases[] = {
        {"no text", nullptr, ""},
        {"the empty text", L"", ""},
        {"ASCII", L"vexarin-ai://reset?token=t1", "vexarin-ai://reset?token=t1"},
        {"two and three bytes", L"\u00E4\u20AC", "\xC3\xA4\xE2\x82\xAC"},
        {"a surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"an unpaired high surrogate", unpaired, ""},
        {"a low surrogate alone", lowAlone, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WideToUtf8(c.text), c.utf8);
    }
}

TEST(WideToUtf8Test, ReadsAtMost32767Units)
{
    const std::wstring longText(40000, L'x');
    EXPECT_EQ(WideToUtf8(longText.c_str()), std::string(32767, 'x'));
    const std::wstring exact(32767, L'y');
    EXPECT_EQ(WideToUtf8(exact.c_str()).size(), 32767u);
}

TEST(ReadCommandLineArgumentsTest, GivesTheArgumentsAfterTheProgramPath)
{
    // The test program's own command line: CTest runs it with a filter argument.
    const std::vector<std::string> arguments = ReadCommandLineArguments();
    ASSERT_FALSE(arguments.empty());
    bool sawFilter = false;
    for (const std::string &argument : arguments)
        sawFilter = sawFilter || argument.rfind("--gtest_filter=", 0) == 0;
    EXPECT_TRUE(sawFilter);
    for (const std::string &argument : arguments)
        EXPECT_EQ(argument.find("win32_tests.exe"), std::string::npos) << "the program path is left out";
}

namespace {

std::wstring ownPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

} // namespace

TEST(FindInstanceWindowProcTest, FindsOnlyAnotherProcesssWindowOfTheSamePath)
{
    Win32Window window;
    ASSERT_TRUE(window.Create(L"Lumaroq", {0, 0}, {200, 200}));
    HWND own = window.Handle();

    InstanceSearch search {ownPath(), GetCurrentProcessId(), nullptr};
    EXPECT_TRUE(FindInstanceWindowProc(own, reinterpret_cast<LPARAM>(&search))) << "the own window is passed over";
    EXPECT_EQ(search.found, nullptr);

    // Seen from a start with another process id, the window belongs to an instance of the same
    // path, written in any case, and ends the search.
    std::wstring upper = ownPath();
    for (wchar_t &c : upper)
        c = towupper(c);
    InstanceSearch later {upper, GetCurrentProcessId() + 4000, nullptr};
    EXPECT_FALSE(FindInstanceWindowProc(own, reinterpret_cast<LPARAM>(&later)));
    EXPECT_EQ(later.found, own);

    InstanceSearch otherPath {L"C:\\Other\\vexarin_ai.exe", GetCurrentProcessId() + 4000, nullptr};
    EXPECT_TRUE(FindInstanceWindowProc(own, reinterpret_cast<LPARAM>(&otherPath)));
    EXPECT_EQ(otherPath.found, nullptr);

    EXPECT_TRUE(FindInstanceWindowProc(GetDesktopWindow(), reinterpret_cast<LPARAM>(&search))) << "another class";
    EXPECT_FALSE(BringInstanceWindowForward(ownPath())) << "no other instance runs";
}
