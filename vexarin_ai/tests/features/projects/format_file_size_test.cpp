#include "vexarin_ai/features/projects/format_file_size.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace lumaroq::test {

TEST(FormatFileSizeTest, BytesKilobytesAndMegabytesWithAPointInEveryLanguage)
{
    const QLocale before;
    // A language that writes a comma: the size keeps its point.
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case { qint64 bytes; const char *expected; };
    const Case cases[] = {
        {0, "0 B"},          {512, "512 B"},          {1023, "1023 B"},      {1024, "1 KB"},
        {1536, "2 KB"},      {1048575, "1024 KB"},    {1048576, "1.0 MB"},   {1572864, "1.5 MB"},
        {10485760, "10.0 MB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFileSize(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
    QLocale::setDefault(before);
}

} // namespace lumaroq::test
