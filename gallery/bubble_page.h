#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace lumaroq {

// Message bubbles in one state: "user" (user messages with their actions shown), "editor" (the
// inline editor open on one), "running" (answers of the running turn: working, live thinking,
// streaming text), "finished" (an answer with thinking, sources, receipt, note and actions shown)
// or "error" (answers that failed with and without text).
QWidget *makeBubblePage(const QString &state, const AppTheme &theme);
QStringList bubblePageStates();

} // namespace lumaroq
