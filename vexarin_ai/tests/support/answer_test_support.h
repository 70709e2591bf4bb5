#pragma once

#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"
#include "vexarin_ai/ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace lumaroq::test {

inline MarkdownStyleSheet answerStyle(bool dark = false)
{
    const AppTheme theme = AppTheme::of(dark);
    return MarkdownStyleSheet::of(theme, theme.text[VexarinTextTheme::BodyMedium]);
}

// Runs the event loop until the condition holds or the limit passes (the script engine loads slowly under the
// sanitizers); the condition's last answer.
inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 60000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

} // namespace lumaroq::test
