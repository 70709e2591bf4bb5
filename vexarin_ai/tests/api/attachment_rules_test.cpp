#include "vexarin_ai/api/attachment_rules.h"

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(AttachmentRulesTest, AcceptsImagesUpToFiveMebibytes)
{
    struct Case { const char *name; qint64 size; std::optional<AttachmentProblem> expected; };
    const Case cases[] = {
        {"photo.JPG", 5242880, std::nullopt},
        {"photo.JPG", 5242881, AttachmentProblem::tooLarge},
        {"a.jpeg", 1, std::nullopt},
        {"a.png", 0, std::nullopt},
        {"a.webp", 10, std::nullopt},
        {"a.gif", 10, std::nullopt},
        {"notes.txt", 10, AttachmentProblem::notImage},
        {"notes.txt", 9 * 1024 * 1024, AttachmentProblem::notImage},
        {"png", 10, AttachmentProblem::notImage},
        {"archive.png.zip", 10, AttachmentProblem::notImage},
        {"trailing.", 10, AttachmentProblem::notImage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentRules::check(QString::fromUtf8(c.name), c.size), c.expected);
    }
    EXPECT_EQ(AttachmentRejected(AttachmentProblem::tooLarge).toString(), "AttachmentRejected(tooLarge)");
}
