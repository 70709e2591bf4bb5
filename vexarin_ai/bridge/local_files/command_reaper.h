#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <vector>

namespace lumaroq {

// Finds and ends every process that one runner's commands started, wherever it went. A command's
// process group reaches only what stays in it: `setsid` leaves the group, and a job a shell left in
// the background outlives the shell. So each command carries a mark in its environment, unique to
// this reaper, which everything it starts inherits; the processes that carry it are found in /proc.
//
// The program is not made a sub-reaper: it would become the parent of every orphan any of its
// children leaves (a browser xdg-open starts, a speech daemon, a detached installer) and would have
// to reap them without telling them from the children QProcess waits for, while an adopted orphan
// would still be known as a command's only by this mark. A process that clears its environment
// escapes either way.
//
// Processes without the mark are never touched. Linux only; another system brings its own (a job
// object on Windows).
class CommandReaper {
public:
    CommandReaper();
    ~CommandReaper();
    CommandReaper(const CommandReaper &) = delete;
    CommandReaper &operator=(const CommandReaper &) = delete;

    // The environment a command starts with: the given one and this reaper's mark.
    QProcessEnvironment marked(QProcessEnvironment environment);

    // Kills every living process that carries the mark, at once and without letting it clean up,
    // and goes on until a look finds none that was not killed yet (a process may fork while the
    // others are killed). Does nothing before the first marked().
    void killMarked();

    // Whether every process that killMarked killed has ended.
    bool allEnded();

private:
    // The name of the mark's environment variable; its value is this reaper's own.
    static QString markName();
    struct Killed {
        qint64 pid;
        int pidfd;
    };
    bool alreadyKilled(qint64 pid);

    QByteArray m_value;
    bool m_used = false;
    // The processes killed and not yet seen ending, each held by a pidfd so that a number the
    // system has given to a new process is never mistaken for them.
    std::vector<Killed> m_killed;
};

} // namespace lumaroq
