#include "vexarin_ai/features/side_panel/preview_navigation.h"

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(PreviewNavigationTest, MainFrameAddresses)
{
    using N = PreviewNavigation;
    struct Case { const char *address; N expected; };
    const Case cases[] = {
        {"https://example.org/docs", N::browser},
        {"HTTP://example.org", N::browser},
        {"http:///no-host", N::block},
        {"https:", N::block},
        {"about:blank", N::stay},
        {"ABOUT:srcdoc", N::stay},
        {"data:text/html,<p>x</p>", N::block},
        {"file:///etc/passwd", N::block},
        {"vexarin-ai-app://page/other.html", N::block},
        {"javascript:alert(1)", N::block},
        {"mailto:someone@example.org", N::block},
        {"ftp://example.org/file", N::block},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(previewNavigation(QUrl(QString::fromLatin1(c.address)), true), c.expected);
    }
    EXPECT_EQ(previewNavigation(std::nullopt, true), N::block);
    EXPECT_EQ(previewNavigation(QUrl(), true), N::block);
}

TEST(PreviewNavigationTest, FramesInsideThePageStay)
{
    for (const char *address : {"https://example.org", "file:///etc/passwd", "data:text/html,x", ""})
        EXPECT_EQ(previewNavigation(QUrl(QString::fromLatin1(address)), false), PreviewNavigation::stay) << address;
    EXPECT_EQ(previewNavigation(std::nullopt, false), PreviewNavigation::stay);
}

} // namespace
} // namespace lumaroq
