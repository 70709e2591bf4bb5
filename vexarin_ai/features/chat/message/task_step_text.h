#pragma once

#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace lumaroq {

class ConnectionDirectory;

// What the working line and the task block find above them; each may be absent.
struct TaskViewContext {
    ConnectionDirectory *directory = nullptr; // connection names; without one the server id shows
    std::function<QDateTime()> clock;         // empty: the current local time
    AppStrings strings = AppStrings::forLocale(QLocale());
};

// A step's label: for a tool step the connection's name and the tool, each left out when absent or
// empty, joined by " · "; for any other step the model's label. The directory (may be null) is
// asked to load.
QString taskStepLabel(const TaskStep &step, ConnectionDirectory *directory, const AppStrings &strings);

// A step's time as the working line shows it: milliseconds below a second ("999 ms"), else seconds with one
// decimal ("1.5 s"); and as the task block shows it, always in milliseconds. Each is one left-to-right piece.
QString stepDuration(qint64 ms, const AppStrings &strings);
QString stepMilliseconds(qint64 ms, const AppStrings &strings);

// A wrench for a tool call, a sparkle for the model.
LineIcon taskStepIcon(const TaskStep &step);

// One row of a task: a small icon and, beside it, the text in the small muted type, wrapping.
QWidget *makeTaskRow(LineIcon icon, const QString &text, const AppTheme &theme, QWidget *parent);

} // namespace lumaroq
