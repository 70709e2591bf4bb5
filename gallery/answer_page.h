#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QElapsedTimer>

#include <functional>

class QWidget;

namespace lumaroq {

// One assistant answer holding every element the answer view draws, with its source chips, on the page background.
QWidget *makeAnswerPage(const AppTheme &theme);

// Milliseconds from a start until the first code showed highlighted, the first formula was typeset (or failed),
// and everything was done (-1 for what never happened).
struct AnswerTimes {
    qint64 firstCode = -1;
    qint64 firstMath = -1;
    qint64 all = -1;
};
// Calls done once every code block of the page is highlighted and no formula is still being typeset.
void whenAnswerReady(QWidget *page, QElapsedTimer since, std::function<void(const AnswerTimes &)> done);

} // namespace lumaroq
