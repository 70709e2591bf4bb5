#include "vexarin_ai/features/chat/message/task_step_text.h"

#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lumaroq {

QString taskStepLabel(const TaskStep &step, ConnectionDirectory *directory, const AppStrings &strings)
{
    if (step.type != QLatin1String("tool"))
        return strings.stepModel();
    QStringList parts;
    const QString connection = ConnectionDirectory::nameIn(directory, step.server);
    // Names from the service: each reads in its own direction, the pair in the UI's.
    if (!connection.isEmpty())
        parts << ownDirection(connection, strings.direction());
    if (step.tool && !step.tool->isEmpty())
        parts << ownDirection(*step.tool, strings.direction());
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString stepMilliseconds(qint64 ms, const AppStrings &strings)
{
    return leftToRight(QString::number(ms) + QStringLiteral(" ms"), strings.direction());
}

QString stepDuration(qint64 ms, const AppStrings &strings)
{
    if (ms < 1000)
        return stepMilliseconds(ms, strings);
    return leftToRight(QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s"), strings.direction());
}

LineIcon taskStepIcon(const TaskStep &step)
{
    return step.type == QLatin1String("tool") ? LineIcon::Wrench : LineIcon::Sparkle;
}

QWidget *makeTaskRow(LineIcon icon, const QString &text, const AppTheme &theme, QWidget *parent)
{
    constexpr int kIcon = 14;
    const QColor muted = theme.colors.onSurfaceVariant;
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *picture = new QLabel(row);
    picture->setFixedSize(kIcon, kIcon);
    picture->setPixmap(lineIcon(icon, muted, kIcon).pixmap(kIcon));
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(label, muted);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace lumaroq
