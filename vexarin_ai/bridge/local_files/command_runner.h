#pragma once

#include "vexarin_ai/bridge/local_files/command_reaper.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QProcess;

namespace lumaroq {

// How a command ended. exitCode is none when a killed process reported none.
struct CommandOutcome {
    std::optional<int> exitCode;
    bool timedOut = false;
    QString output;
};

// Keeps the head and the tail of a command's output, whatever the command prints.
class OutputCap {
public:
    static constexpr qsizetype limit = 19800;
    static constexpr qsizetype headSize = 9860;
    static constexpr qsizetype tailSize = 9860;

    void add(QStringView piece);
    // The whole output when it fits, else head, a marker with the number of characters cut, tail.
    QString result() const;

private:
    QString m_head;
    QString m_tail;
    qint64 m_total = 0;
};

// Runs the assistant's shell commands: in a given folder, without input, for a limited time, with
// the output capped. A command that overruns is ended with its process group; when the bridge
// stops, every process a command of this runner started ends, wherever it went.
class CommandRunner : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString shell = QStringLiteral("/bin/sh");
        std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
        // Ends a process and everything it started.
        std::function<void(qint64 pid)> killTree;
    };

    explicit CommandRunner(QObject *parent = nullptr);
    explicit CommandRunner(Settings settings, QObject *parent = nullptr);
    ~CommandRunner() override;

    // Runs the command in cwd, an existing folder. Throws std::runtime_error when the shell cannot
    // be started, and when the runner is stopped.
    QCoro::Task<CommandOutcome> run(QString command, QString cwd);
    // Ends every running command and every process any command of this runner started, also those
    // of commands that have ended (a job left in the background, a `setsid` or `nohup` child); the
    // run calls of running commands then complete. Later runs work.
    void killAll();
    // Ends everything as killAll does and refuses every run until start(): a command whose
    // preparation was under way when the bridge stopped starts no process after the stop.
    void stop();
    // Takes runs again after a stop; a new runner takes them from the start.
    void start();
    bool stopped() const { return m_stopped; }

    int runningCount() const { return static_cast<int>(m_running.size()); }
    // Whether no command runs and every process killAll ended has exited.
    bool settled();
    static QStringList arguments(const QString &command);

private:
    Settings m_settings;
    QSet<QProcess *> m_running;
    CommandReaper m_reaper;
    bool m_stopped = false;
};

} // namespace lumaroq
