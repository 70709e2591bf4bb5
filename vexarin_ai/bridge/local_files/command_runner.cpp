#include "vexarin_ai/bridge/local_files/command_runner.h"

#include "vexarin_ai/bridge/mcp/process_tree.h"

#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace lumaroq {

namespace {

constexpr auto afterKillWait = std::chrono::seconds(5);

// A process ended by a signal reports no exit code of its own; the shell's convention of 128 plus
// the signal's number keeps it telling.
std::optional<int> exitCodeOf(const QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        return std::nullopt;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode();
}

// Waits until the process has ended or the limit has passed. The timer is precise: a coarse one,
// as signal waits use, may fire up to 5 % early.
QCoro::Task<> waitForEnd(QProcess *process, std::chrono::milliseconds limit)
{
    if (process->state() == QProcess::NotRunning)
        co_return;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(process, &QProcess::finished, &timer, [&timer] { timer.start(0); });
    timer.start(limit);
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace

void OutputCap::add(QStringView piece)
{
    m_total += piece.size();
    const qsizetype room = headSize - m_head.size();
    if (room > 0) {
        if (piece.size() <= room) {
            m_head += piece;
            return;
        }
        m_head += piece.left(room);
        piece = piece.mid(room);
    }
    m_tail += piece;
    if (m_tail.size() > 2 * tailSize)
        m_tail = m_tail.right(tailSize);
}

QString OutputCap::result() const
{
    if (m_total <= limit)
        return m_head + m_tail;
    const QString tail = m_tail.right(tailSize);
    const qint64 cut = m_total - m_head.size() - tail.size();
    return m_head + QStringLiteral("\n[\u2026 ") + QString::number(cut) + QStringLiteral(" characters cut \u2026]\n") + tail;
}

CommandRunner::CommandRunner(QObject *parent)
    : CommandRunner(Settings {}, parent)
{
}

CommandRunner::CommandRunner(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    if (!m_settings.killTree)
        m_settings.killTree = killProcessTree;
}

CommandRunner::~CommandRunner()
{
    killAll();
}

QStringList CommandRunner::arguments(const QString &command)
{
    return {QStringLiteral("-c"), command};
}

void CommandRunner::killAll()
{
    const QSet<QProcess *> running = std::exchange(m_running, {});
    for (QProcess *process : running) {
        m_settings.killTree(process->processId());
        if (process->state() != QProcess::NotRunning)
            process->kill();
    }
    m_reaper.killMarked();
}

void CommandRunner::stop()
{
    m_stopped = true;
    killAll();
}

void CommandRunner::start()
{
    m_stopped = false;
}

bool CommandRunner::settled()
{
    return m_running.isEmpty() && m_reaper.allEnded();
}

QCoro::Task<CommandOutcome> CommandRunner::run(QString command, QString cwd)
{
    // Checked here, before the process starts and with no wait in between.
    if (m_stopped)
        throw std::runtime_error("The command was not started: the bridge has stopped.");
    QPointer<CommandRunner> self(this);
    const Settings settings = m_settings;
    // Owned here, not by the runner: the process outlives neither this call nor a runner that goes
    // away while the command runs.
    auto process = std::make_unique<QProcess>();
    process->setProgram(settings.shell);
    process->setArguments(arguments(command));
    process->setWorkingDirectory(cwd);
    process->setProcessEnvironment(m_reaper.marked(QProcessEnvironment::systemEnvironment()));
    runInOwnProcessGroup(*process);

    auto cap = std::make_shared<OutputCap>();
    auto out = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    auto err = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    QProcess *p = process.get();
    connect(p, &QProcess::readyReadStandardOutput, p, [p, cap, out] { cap->add(QString(out->decode(p->readAllStandardOutput()))); });
    connect(p, &QProcess::readyReadStandardError, p, [p, cap, err] { cap->add(QString(err->decode(p->readAllStandardError()))); });

    process->start();
    // Starting reports at once whether the program could be run, so this wait is short.
    if (!p->waitForStarted(30000)) {
        const QString reason = p->errorString();
        throw std::runtime_error(QStringLiteral("Could not start %1: %2").arg(settings.shell, reason).toStdString());
    }
    if (self)
        self->m_running.insert(p);
    p->closeWriteChannel();

    CommandOutcome outcome;
    co_await waitForEnd(p, settings.timeLimit);
    outcome.timedOut = p->state() != QProcess::NotRunning;
    if (outcome.timedOut) {
        settings.killTree(p->processId());
        p->kill();
        co_await waitForEnd(p, afterKillWait);
    }
    outcome.exitCode = exitCodeOf(*p);
    cap->add(QString(out->decode(p->readAllStandardOutput())));
    cap->add(QString(err->decode(p->readAllStandardError())));
    cap->add(QString(out->decode(QByteArray())));
    cap->add(QString(err->decode(QByteArray())));
    outcome.output = cap->result();
    if (self)
        self->m_running.remove(p);
    co_return outcome;
}

} // namespace lumaroq
