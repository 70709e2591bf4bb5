#include "runner/instance_name.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(BuildInstanceMutexNameTest, HashesTheAsciiLowerCasedPath)
{
    struct Case {
        const char *why;
        std::u16string_view path;
        const char16_t *name;
    };
    const Case cases[] = {
        {"the empty path is the offset basis", u"", u"Local\\ai.vexarin.lumaroq.14695981039346656037"},
        {"an installed program", u"C:\\Program Files\\Lumaroq\\vexarin_ai.exe",
         u"Local\\ai.vexarin.lumaroq.7098794144972615590"},
        {"the same path in capitals", u"C:\\PROGRAM FILES\\LUMAROQ\\VEXARIN_AI.EXE",
         u"Local\\ai.vexarin.lumaroq.7098794144972615590"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BuildInstanceMutexName(c.path), std::u16string(c.name));
    }
}

TEST(BuildInstanceMutexNameTest, LettersOutsideAsciiKeepTheirCase)
{
    EXPECT_NE(instancePathHash(u"C:\\\u00C4pfel\\vexarin_ai.exe"), instancePathHash(u"C:\\\u00E4pfel\\vexarin_ai.exe"));
    EXPECT_NE(instancePathHash(u"C:\\\u0416\\vexarin_ai.exe"), instancePathHash(u"C:\\\u0436\\vexarin_ai.exe"));
    // The high byte of a unit counts: these two differ only there.
    EXPECT_NE(instancePathHash(u"\u0141"), instancePathHash(u"\u0041"));
    EXPECT_NE(instancePathHash(u"C:\\a\\vexarin_ai.exe"), instancePathHash(u"D:\\a\\vexarin_ai.exe"));
}
