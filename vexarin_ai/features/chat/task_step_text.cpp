#include "vexarin_ai/features/chat/task_step_text.h"

#include "vexarin_ai/features/connections/connection_directory.h"

namespace lumaroq {

QString taskStepLabel(const TaskStep &step, ConnectionDirectory *directory, const AppStrings &strings)
{
    if (step.type != QLatin1String("tool"))
        return strings.stepModel();
    QStringList parts;
    const QString connection = ConnectionDirectory::nameIn(directory, step.server);
    if (!connection.isEmpty())
        parts << connection;
    if (step.tool && !step.tool->isEmpty())
        parts << *step.tool;
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace lumaroq
