// The stand-in as the run command starts it: the program itself, in a process of its own.
#include "devservice/dev_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace std::chrono_literals;

struct Ended {
    bool ended = false; // within the limit; a program still running then is killed
    int exitCode = -1;
    std::string errors; // what it wrote to standard error
};

// Runs the stand-in's program with these arguments until it ends or the limit passes.
Ended runProgram(std::vector<std::string> arguments, std::chrono::milliseconds limit)
{
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    arguments.insert(arguments.begin(), DEVSERVICE_PROGRAM);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, DEVSERVICE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);
    Ended result;
    if (spawned != 0) {
        ::close(errors[0]);
        return result;
    }
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        char buffer[256];
        for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
            result.errors.append(buffer, size_t(n));
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            result.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    char buffer[256];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        result.errors.append(buffer, size_t(n));
    ::close(errors[0]);
    if (result.ended && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace

TEST(DevServiceProgramTest, AStartOnATakenPortFailsWithThatReason)
{
    devservice::DevService first;
    ASSERT_TRUE(first.start());
    const std::string port = std::to_string(first.port());

    const Ended second = runProgram({"--port", port}, 20s);
    ASSERT_TRUE(second.ended) << "a second stand-in must not listen beside the first";
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.errors, "devservice: port " + port + " is in use\n");
}
