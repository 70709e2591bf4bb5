#include "vexarin_ai/bridge/local_files/command_reaper.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lumaroq {

namespace {

// Rounds of looking and killing; a command that forks faster than it is killed is still caught
// within a few, and a bound keeps a stop from spinning.
constexpr int maxRounds = 50;
// The system caps a process's arguments and environment together at 6 MiB.
constexpr std::size_t environmentCap = std::size_t(8) << 20;

int pidfdOpen(qint64 pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

bool pidfdKill(int pidfd)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
}

bool pidfdEnded(int pidfd)
{
    pollfd watched {pidfd, POLLIN, 0};
    return ::poll(&watched, 1, 0) != 0;
}

// Whether the process's environment holds the entry exactly. A process that has ended, or that
// belongs to another user, shows none.
bool carries(qint64 pid, std::string_view entry)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string environment;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || environment.size() + std::size_t(got) > environmentCap)
            break;
        environment.append(buffer, std::size_t(got));
    }
    ::close(fd);
    const std::string_view all(environment);
    for (std::size_t at = all.find(entry); at != std::string_view::npos; at = all.find(entry, at + 1)) {
        const bool starts = at == 0 || all[at - 1] == '\0';
        const std::size_t end = at + entry.size();
        if (starts && (end == all.size() || all[end] == '\0'))
            return true;
    }
    return false;
}

// The processes that exist now, except this one.
std::vector<qint64> processes()
{
    std::vector<qint64> pids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return pids;
    const qint64 self = ::getpid();
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && pid != self)
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

} // namespace

CommandReaper::CommandReaper()
{
    // Random, not counted: two runners of one program, or a program that started before, never
    // share a mark.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_value = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

CommandReaper::~CommandReaper()
{
    for (const Killed &killed : m_killed)
        ::close(killed.pidfd);
}

QString CommandReaper::markName()
{
    return QStringLiteral("LUMAROQ_COMMAND_MARK");
}

QProcessEnvironment CommandReaper::marked(QProcessEnvironment environment)
{
    m_used = true;
    environment.insert(markName(), QString::fromLatin1(m_value));
    return environment;
}

bool CommandReaper::alreadyKilled(qint64 pid)
{
    const auto it = std::find_if(m_killed.begin(), m_killed.end(), [pid](const Killed &k) { return k.pid == pid; });
    if (it == m_killed.end())
        return false;
    if (!pidfdEnded(it->pidfd))
        return true;
    // It has ended, so the number may be a new process's by now.
    ::close(it->pidfd);
    m_killed.erase(it);
    return false;
}

void CommandReaper::killMarked()
{
    if (!m_used)
        return;
    const std::string entry = markName().toStdString() + '=' + m_value.toStdString();
    // Without pidfds (before Linux 5.3) a process is killed by its number, known only for this stop.
    std::vector<qint64> killedByNumber;
    for (int round = 0; round < maxRounds; ++round) {
        bool found = false;
        for (const qint64 pid : processes()) {
            if (!carries(pid, entry) || alreadyKilled(pid))
                continue;
            if (std::find(killedByNumber.begin(), killedByNumber.end(), pid) != killedByNumber.end())
                continue;
            const int pidfd = pidfdOpen(pid);
            if (pidfd < 0) {
                if (errno == ESRCH)
                    continue;
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                killedByNumber.push_back(pid);
                found = true;
                continue;
            }
            // The number is looked at again through the pidfd: it may have passed to another process
            // between the first look and the opening.
            if (!carries(pid, entry) || !pidfdKill(pidfd)) {
                ::close(pidfd);
                continue;
            }
            m_killed.push_back({pid, pidfd});
            found = true;
        }
        if (!found)
            break;
    }
}

bool CommandReaper::allEnded()
{
    std::erase_if(m_killed, [](const Killed &killed) {
        if (!pidfdEnded(killed.pidfd))
            return false;
        ::close(killed.pidfd);
        return true;
    });
    return m_killed.empty();
}

} // namespace lumaroq
