#include "vexarin_ai/features/chat/message/working_line.h"

#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kRing = 14;
constexpr int kArrow = 16;

// The one timer of every live line: it runs while at least one shown live line follows it, so a
// chat with many lines wakes once a second, not once per line.
class SharedTicker {
public:
    static SharedTicker &instance()
    {
        static SharedTicker ticker;
        return ticker;
    }

    void follow(WorkingLine *line, std::function<void()> redraw)
    {
        m_lines.insert(line, std::move(redraw));
        if (!m_timer) {
            // Owned by the application, so that it never outlives the event loop it runs on.
            m_timer = new QTimer(QCoreApplication::instance());
            m_timer->setInterval(1000);
            QObject::connect(m_timer, &QTimer::timeout, [this] { tick(); });
        }
        if (!m_timer->isActive())
            m_timer->start();
    }
    void leave(WorkingLine *line)
    {
        m_lines.remove(line);
        if (m_lines.isEmpty() && m_timer)
            m_timer->stop();
    }
    int count() const { return int(m_lines.size()); }
    bool running() const { return m_timer && m_timer->isActive(); }

private:
    void tick()
    {
        // A redraw may end another line's following (a rebuild deleting it): walk a copy.
        const auto lines = m_lines;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (m_lines.contains(it.key()))
                it.value()();
        }
    }

    QHash<WorkingLine *, std::function<void()>> m_lines;
    QPointer<QTimer> m_timer;
};

} // namespace

QString formatElapsed(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" s");
    return QString::number(seconds / 60) + QStringLiteral(" m ") + QStringLiteral("%1").arg(seconds % 60, 2, 10, QChar(u'0'))
           + QStringLiteral(" s");
}

struct WorkingLine::Row {
    LineIcon icon;
    QString text;
};

// The clickable line: ring, text and arrow. It reacts only while the line has rows.
class WorkingLine::Toggle : public QAbstractButton {
public:
    explicit Toggle(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("working-toggle"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        ring = new ProgressRing(kRing, this);
        ring->setStrokeWidth(2);
        label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        arrow = new QLabel(this);
        arrow->setFixedSize(kArrow, kArrow);
        row->addWidget(ring, 0, Qt::AlignVCenter);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        row->addStretch(1);
        setFocusPolicy(Qt::NoFocus);
    }

    void setReactive(bool on)
    {
        m_reactive = on;
        setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    }
    bool reactive() const { return m_reactive; }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

    ProgressRing *ring = nullptr;
    QLabel *label = nullptr;
    QLabel *arrow = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {}
    bool hitButton(const QPoint &pos) const override
    {
        // Only the line's content is the target, not the empty space after it.
        const QRect content = label->geometry().united(arrow->geometry()).united(ring->geometry());
        return m_reactive && content.adjusted(0, -2, 0, 2).contains(pos);
    }

private:
    bool m_reactive = false;
};

WorkingLine::WorkingLine(std::optional<QDateTime> started, std::optional<std::chrono::milliseconds> elapsed,
                         std::optional<Task> task, TaskViewContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_directory(m_context.directory)
{
    setObjectName(QStringLiteral("working-line"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_toggle = new Toggle(this);
    column->addWidget(m_toggle);
    m_steps = new QWidget(this);
    m_steps->setObjectName(QStringLiteral("working-steps"));
    m_stepsLayout = new QVBoxLayout(m_steps);
    m_stepsLayout->setContentsMargins(kRing + 8, 0, 0, 4);
    m_stepsLayout->setSpacing(4);
    m_steps->hide();
    column->addWidget(m_steps);
    connect(m_toggle, &QAbstractButton::clicked, this, &WorkingLine::toggle);
    if (m_directory)
        connect(m_directory, &ConnectionDirectory::changed, this, &WorkingLine::refresh);
    setInputs(std::move(started), elapsed, std::move(task));
    onThemeChange(this, [this](const AppTheme &) { refresh(); });
}

WorkingLine::~WorkingLine()
{
    SharedTicker::instance().leave(this);
}

void WorkingLine::setLive(std::optional<QDateTime> started, std::optional<Task> task)
{
    setInputs(std::move(started), std::nullopt, std::move(task));
}

void WorkingLine::setFinished(std::chrono::milliseconds elapsed, std::optional<Task> task)
{
    setInputs(m_started, elapsed, std::move(task));
}

void WorkingLine::setInputs(std::optional<QDateTime> started, std::optional<std::chrono::milliseconds> elapsed,
                            std::optional<Task> task)
{
    m_started = std::move(started);
    m_elapsed = elapsed;
    m_task = std::move(task);
    refresh();
    followTicker();
}

int WorkingLine::tickingLines()
{
    return SharedTicker::instance().count();
}

bool WorkingLine::tickerRunning()
{
    return SharedTicker::instance().running();
}

void WorkingLine::followTicker()
{
    const bool follow = isLive() && isVisible();
    if (follow == m_ticking)
        return;
    m_ticking = follow;
    if (follow)
        SharedTicker::instance().follow(this, [this] { refreshText(); });
    else
        SharedTicker::instance().leave(this);
}

void WorkingLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hidden lines were not redrawn: catch up at once.
    refreshText();
    followTicker();
}

void WorkingLine::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followTicker();
}


QDateTime WorkingLine::now() const
{
    return m_context.clock ? m_context.clock() : QDateTime::currentDateTime();
}

QString WorkingLine::text() const
{
    const AppStrings &strings = m_context.strings;
    const auto time = [&](std::chrono::milliseconds d) { return leftToRight(formatElapsed(d), strings.direction()); };
    if (m_elapsed)
        return strings.workedFor(time(*m_elapsed));
    const QDateTime started = m_started.value_or(now());
    return strings.workingElapsed(time(std::chrono::milliseconds(started.msecsTo(now()))));
}

QList<WorkingLine::Row> WorkingLine::rows() const
{
    QList<Row> rows;
    if (!m_task)
        return rows;
    const AppStrings &strings = m_context.strings;
    for (const TaskStep &step : m_task->steps) {
        QStringList parts;
        const QString label = taskStepLabel(step, m_directory, strings);
        if (!label.isEmpty())
            parts << label;
        parts << strings.stepStatus(step.status);
        if (step.ms > 0)
            parts << stepDuration(step.ms, strings);
        rows.append({taskStepIcon(step), parts.join(QStringLiteral("  \u00b7  "))});
    }
    if (m_task->status == TaskStatus::awaitingApproval)
        rows.append({LineIcon::Shield, strings.stepApproval()});
    else if (m_task->status == TaskStatus::awaitingDevice)
        rows.append({LineIcon::Computer, strings.stepDevice()});
    if (m_task->stopReason)
        rows.append({LineIcon::Info, strings.stopReason(*m_task->stopReason)});
    return rows;
}

bool WorkingLine::hasRows() const
{
    return !rows().isEmpty();
}

QStringList WorkingLine::rowTexts() const
{
    QStringList texts;
    for (const Row &row : rows())
        texts << row.text;
    return texts;
}

void WorkingLine::toggle()
{
    if (!m_toggle->reactive())
        return;
    m_expanded = !m_expanded;
    refresh();
}

void WorkingLine::refreshText()
{
    m_toggle->label->setText(text());
}

void WorkingLine::refresh()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const QColor muted = theme.colors.onSurfaceVariant;
    const AppStrings &strings = m_context.strings;
    m_toggle->ring->setVisible(isLive());
    m_toggle->label->setFont(theme.text[isLive() ? VexarinTextTheme::BodyMedium : VexarinTextTheme::BodySmall].font);
    setTextColour(m_toggle->label, muted);
    refreshText();

    const QList<Row> shown = rows();
    const bool openable = !shown.isEmpty();
    m_toggle->setReactive(openable);
    m_toggle->arrow->setVisible(openable);
    if (openable) {
        m_toggle->arrow->setPixmap(
            lineIcon(m_expanded ? LineIcon::ChevronUp : LineIcon::ChevronDown, muted, kArrow).pixmap(kArrow));
        m_toggle->setToolTip(m_expanded ? strings.hideSteps() : strings.showSteps());
        m_toggle->setAccessibleName(text());
    } else {
        m_toggle->setToolTip(QString());
    }

    while (QLayoutItem *item = m_stepsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool open = openable && m_expanded;
    if (open) {
        for (const Row &row : shown)
            m_stepsLayout->addWidget(makeTaskRow(row.icon, row.text, theme, m_steps));
    }
    m_steps->setVisible(open);
}

} // namespace lumaroq
