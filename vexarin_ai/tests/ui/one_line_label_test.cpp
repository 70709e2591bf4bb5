#include "vexarin_ai/ui/one_line_label.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace lumaroq;

// A label given the width it asks for shows its whole text, however the font's advances round.
TEST(OneLineLabelTest, AtItsOwnWidthItShowsItsWholeText)
{
    const QString texts[] = {QStringLiteral("Free plan"), QString::fromUtf8("الخطة المجانية"), QStringLiteral("/task"),
                             QString::fromUtf8("Plan gratuito · €12.50")};
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (int pixels : {11, 12, 13, 14, 15}) {
            for (const QString &text : texts) {
                SCOPED_TRACE((text + QStringLiteral(" at %1 px, %2").arg(pixels).arg(direction == Qt::RightToLeft ? "rtl" : "ltr")).toStdString());
                OneLineLabel label(text);
                label.setLayoutDirection(direction);
                QFont font = label.font();
                font.setPixelSize(pixels);
                label.setFont(font);
                label.resize(label.sizeHint());
                EXPECT_FALSE(label.shownText().contains(QChar(0x2026))) << label.shownText().toStdString();
                EXPECT_TRUE(label.toolTip().isEmpty());
            }
        }
    }
}
