#include "platform/url_launcher/url_launcher.h"

#include <QDesktopServices>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <qcoro/qcorotimer.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace lumaroq {

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "lumaroq.launcher")

using namespace std::chrono_literals;

// The system's opener hands the address to the desktop's default application, as Qt's own opener does; unlike Qt's,
// its end is waited for, so that an opener that found no application is not taken for one that opened it.
constexpr std::chrono::milliseconds kPatience = 5s;
constexpr std::chrono::milliseconds kLook = 50ms;

enum class Child { running, succeeded, failed };

Child look(pid_t pid)
{
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0)
        return Child::running;
    if (ended < 0)
        // Reaped by someone else: what became of it cannot be known, and nothing said it failed.
        return errno == ECHILD ? Child::succeeded : Child::running;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Child::succeeded : Child::failed;
}

// An opener that outlived the wait is reaped once it ends, so that it leaves no zombie behind.
QCoro::Task<> reapLater(pid_t pid)
{
    while (look(pid) == Child::running)
        co_await QCoro::sleepFor(1s);
}

pid_t spawn(const QByteArray &program, const QByteArray &argument)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // Output and errors go where the program's go: the log shows what the opener said.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(argument.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

} // namespace

QCoro::Task<bool> launchUrlWith(QString opener, QUrl address, std::chrono::milliseconds patience)
{
    const pid_t pid = spawn(QFile::encodeName(opener), address.isLocalFile() ? QFile::encodeName(address.toLocalFile())
                                                                             : address.toEncoded());
    if (pid < 0) {
        qCWarning(lcLauncher) << "The opener" << opener << "could not start";
        co_return false;
    }
    for (std::chrono::milliseconds waited {0}; waited < patience; waited += kLook) {
        switch (look(pid)) {
        case Child::succeeded:
            co_return true;
        case Child::failed:
            qCWarning(lcLauncher) << "No application opened the address: the opener" << opener << "failed";
            co_return false;
        case Child::running:
            break;
        }
        co_await QCoro::sleepFor(kLook);
    }
    (void)reapLater(pid);
    co_return true;
}

QCoro::Task<bool> launchUrl(QUrl address)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        // Without the desktop's opener, Qt looks for a browser itself and can only say whether one started.
        co_return QDesktopServices::openUrl(address);
    co_return co_await launchUrlWith(opener, std::move(address), kPatience);
}

} // namespace lumaroq
