#include "platform/desktop/win32_hot_keys_win.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(Win32HotKeysTest, ACombinationThatIsTakenFailsUntilItIsFree)
{
    // Two holders stand for two programs: the system keeps one owner for each combination.
    Win32HotKeys first;
    Win32HotKeys second;
    ASSERT_NE(first.Window(), nullptr);
    int pressed = 0;
    EXPECT_FALSE(first.Register("a", true, true, false, [&] { ++pressed; }));

    const std::optional<Win32HotKeyFailure> taken = second.Register("b", true, true, false, [] {});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, "taken");
    EXPECT_EQ(taken->systemError, static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(taken->message.empty());

    EXPECT_FALSE(second.Register("c", true, false, true, [] {})) << "another combination is free";

    first.Unregister("a");
    first.Unregister("unknown");
    EXPECT_FALSE(second.Register("b", true, true, false, [] {})) << "free again";
}

TEST(Win32HotKeysTest, APressRunsTheActionOfItsKey)
{
    Win32HotKeys keys;
    int pressed = 0;
    ASSERT_FALSE(keys.Register("quick-ask", false, true, true, [&] { ++pressed; }));
    // The system delivers a press as WM_HOTKEY with the registration's identifier.
    SendMessageW(keys.Window(), WM_HOTKEY, 1, MAKELPARAM(MOD_ALT | MOD_SHIFT, VK_SPACE));
    EXPECT_EQ(pressed, 1);
    SendMessageW(keys.Window(), WM_HOTKEY, 99, 0);
    EXPECT_EQ(pressed, 1) << "another identifier";
    keys.UnregisterAll();
    SendMessageW(keys.Window(), WM_HOTKEY, 1, 0);
    EXPECT_EQ(pressed, 1);
}
