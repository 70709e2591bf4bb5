#include "vexarin_ai/features/chat/message/task_steps_view.h"

#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kRing = 14;

bool hasEnded(TaskStatus status)
{
    return status == TaskStatus::succeeded || status == TaskStatus::failed || status == TaskStatus::cancelled;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TaskStepsView::TaskStepsView(Task task, TaskViewContext context, QWidget *parent)
    : QWidget(parent), m_task(std::move(task)), m_context(std::move(context)), m_directory(m_context.directory)
{
    setObjectName(QStringLiteral("task-steps"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (m_directory)
        connect(m_directory, &ConnectionDirectory::changed, this, &TaskStepsView::rebuild);
    onThemeChange(this, [this](const AppTheme &) { rebuild(); });
}

void TaskStepsView::setTask(Task task)
{
    m_task = std::move(task);
    rebuild();
}

bool TaskStepsView::showsProgress() const
{
    return !hasEnded(m_task.status);
}

QString TaskStepsView::statusText() const
{
    return m_context.strings.taskStatus(m_task.rawStatus);
}

QStringList TaskStepsView::stepTexts() const
{
    const AppStrings &strings = m_context.strings;
    QStringList texts;
    for (const TaskStep &step : m_task.steps) {
        QStringList parts {QString::number(step.n) + u'.'};
        const QString label = taskStepLabel(step, m_directory, strings);
        if (!label.isEmpty())
            parts << label;
        parts << strings.stepStatus(step.status);
        if (step.ms > 0)
            parts << stepMilliseconds(step.ms, strings);
        texts << parts.join(QStringLiteral("  "));
    }
    return texts;
}


void TaskStepsView::rebuild()
{
    // Built afresh: a task block holds a handful of rows and changes once a poll.
    delete m_body;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const AppTheme theme = HouseStyle::themeOf(this);
    const QColor muted = theme.colors.onSurfaceVariant;

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    if (showsProgress()) {
        auto *ring = new ProgressRing(kRing, m_body);
        ring->setStrokeWidth(2);
        statusRow->addWidget(ring, 0, Qt::AlignVCenter);
    }
    // A status the program does not know is the service's own text.
    auto *status = plainLabel(ownLine(statusText(), layoutDirection()), m_body);
    status->setObjectName(QStringLiteral("task-status"));
    status->setFont(theme.text[VexarinTextTheme::LabelLarge].font);
    statusRow->addWidget(status, 1);
    column->addLayout(statusRow);

    const QFont small = theme.text[VexarinTextTheme::BodySmall].font;
    if (m_task.stopReason) {
        auto *reason = plainLabel(m_context.strings.stopReason(*m_task.stopReason), m_body);
        reason->setObjectName(QStringLiteral("task-stop-reason"));
        reason->setFont(small);
        setTextColour(reason, muted);
        column->addWidget(reason);
    }

    const QStringList texts = stepTexts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const TaskStep &step = m_task.steps[i];
        QWidget *row = makeTaskRow(taskStepIcon(step), texts[i], theme, m_body);
        row->setObjectName(QStringLiteral("task-step-") + QString::number(step.n));
        column->addWidget(row);
    }
    m_column->addWidget(m_body);
}

} // namespace lumaroq
