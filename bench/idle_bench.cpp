// What the program costs at rest: its CPU time and wake-ups over a minute on each screen, left
// untouched, beside a window of Qt holding one label. Runs the stand-in service in-process on the port
// the program was built for, starts the program once per screen with idle_bench_driver preloaded to
// take it there, lets it settle and then only watches it from /proc:
//   CPU seconds  utime + stime of /proc/PID/stat, which also counts threads that ended;
//   wake-ups     voluntary + involuntary context switches of /proc/PID/task/*/status, summed over
//                the threads and taken every second, so that a thread that ends loses at most its
//                last second.
// Processes the program starts are counted with it. Needs a keyring and an X server; for figures,
// use a Release build pinned to two cores:
//   taskset -c 2,3 scripts/with-session.sh --xvfb build-release/bench/idle_bench --runner build-release/runner/vexarin_ai
#include "devservice/dev_service.h"
#include "devservice/service_routes.h"
#include "platform/secure_storage/secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Processes events for a while, so that the child's output is read meanwhile.
void spinFor(qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The fields of /proc/PID/stat after the command's closing parenthesis; empty when it is gone.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray> {} : text.mid(close + 2).split(' ');
}

// The process and every process below it.
std::vector<qint64> processTree(qint64 root)
{
    std::multimap<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1)
            children.emplace(fields[1].toLongLong(), pid);
    }
    std::vector<qint64> tree {root};
    for (size_t i = 0; i < tree.size(); ++i) {
        const auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

// utime + stime in clock ticks.
long long cpuTicks(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

long long contextSwitches(const QString &statusPath)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    long long sum = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return sum;
}

// Watches a process tree: CPU from the processes' own counters, wake-ups from their threads'.
class Watch {
public:
    explicit Watch(qint64 root) : m_root(root) { sample(); }

    void sample()
    {
        // What began while watched counts from its start; what was there at the first sample, from then.
        for (const qint64 pid : processTree(m_root)) {
            const long long ticks = cpuTicks(pid);
            m_cpu.try_emplace(pid, m_first ? ticks : 0LL, 0LL).first->second.second = ticks;
            const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
            for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const long long switches = contextSwitches(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
                if (switches >= 0)
                    m_threads.try_emplace({pid, tid.toLongLong()}, m_first ? switches : 0LL, 0LL).first->second.second =
                        switches;
            }
        }
        m_first = false;
    }

    double cpuSeconds() const
    {
        long long ticks = 0;
        for (const auto &[pid, span] : m_cpu)
            ticks += span.second - span.first;
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }

    long long wakeUps() const
    {
        long long sum = 0;
        for (const auto &[key, span] : m_threads)
            sum += span.second - span.first;
        return sum;
    }

    size_t otherProcesses() const { return m_cpu.size() - 1; }

private:
    qint64 m_root;
    bool m_first = true;
    // First and last figure of each process and each (process, thread).
    std::map<qint64, std::pair<long long, long long>> m_cpu;
    std::map<std::pair<qint64, qint64>, std::pair<long long, long long>> m_threads;
};

struct Options {
    QString runner;
    QString driver;
    int port = 8787;
    int seconds = 60;
    int settle = 15;
    QStringList screens {QStringLiteral("qt-label"), QStringLiteral("signed-out"), QStringLiteral("home"),
                         QStringLiteral("chat"), QStringLiteral("library"), QStringLiteral("settings")};
};

// One screen: the program (or the label window) started, taken to the screen, settled and watched.
void measure(const Options &options, const QString &screen)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (screen == QLatin1String("qt-label")) {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--label")});
    } else {
        process.setProgram(options.runner);
        environment.insert(QStringLiteral("LD_PRELOAD"), options.driver);
        environment.insert(QStringLiteral("LUMAROQ_IDLE_SCREEN"), screen);
    }
    process.setProcessEnvironment(environment);
    process.start();
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && process.state() != QProcess::NotRunning && waited.elapsed() < 150000) {
        spinFor(50);
        said += process.readAllStandardOutput();
    }
    const QByteArray line = said.left(said.indexOf('\n')).trimmed();
    if (line != "idle-ready") {
        std::printf("%-10s  did not reach the screen (%s)\n", qPrintable(screen),
                    line.isEmpty() ? "no word from it" : line.constData());
    } else {
        spinFor(qint64(options.settle) * 1000);
        Watch watch(process.processId());
        for (int s = 0; s < options.seconds && process.state() == QProcess::Running; ++s) {
            spinFor(1000);
            watch.sample();
        }
        const double perMinute = 60.0 / options.seconds;
        const double cpu = watch.cpuSeconds() * perMinute;
        std::printf("%-10s  %6.2f s CPU a minute (%5.2f %% of one core)  %7lld wake-ups a minute (%6.1f a second)%s\n",
                    qPrintable(screen), cpu, cpu / 60.0 * 100.0, (long long)(double(watch.wakeUps()) * perMinute),
                    double(watch.wakeUps()) / options.seconds,
                    watch.otherProcesses() ? qPrintable(QStringLiteral("  with %1 more processes").arg(watch.otherProcesses()))
                                           : "");
    }
    std::fflush(stdout);
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// A session the stand-in issued, stored where the program restores it, with its welcome seen.
void storeSession(devservice::ServiceRoutes &routes, const std::string &email, bool signedIn)
{
    auto store = lumaroq::createSecureStorage();
    const QString key = QString::fromLatin1(VexarinSession::storageKey);
    if (!signedIn) {
        lumaroq::test::await(store->remove(key));
        return;
    }
    const auto data = nlohmann::json::parse(routes.accounts->signInWithoutPassword(email));
    const QString account = QString::fromStdString(data["user"]["id"].is_string() ? data["user"]["id"].get<std::string>()
                                                                                  : data["user"]["id"].dump());
    const auto credential = makeVexarinCredential(
        {QString::fromStdString(data["token"].get<std::string>()), account,
         QString::fromStdString(data["refresh_token"].get<std::string>()),
         QDateTime::currentDateTimeUtc().addSecs(data["expires_in"].get<int>())});
    lumaroq::test::await(store->write(key, QString::fromStdString(credential->toJson().dump())));
    lumaroq::test::await(store->write(QStringLiteral("vexarin_ai.welcome_seen.") + account, QStringLiteral("1")));
}

// A library of a usual size: conversations of the last weeks, a few pinned.
void fillLibrary(devservice::DevService &service, devservice::AssistantStore &store)
{
    std::lock_guard lock(service.stateMutex());
    for (int i = 0; i < 40; ++i) {
        const std::string when =
            QDateTime::currentDateTimeUtc().addSecs(-3600LL * 7 * i).toString(Qt::ISODateWithMs).toStdString();
        store.conversations.push_back({{"id", store.nextId++}, {"title", "Conversation " + std::to_string(i + 1)},
                                       {"project_id", nullptr}, {"model", "auto"}, {"pinned", i % 13 == 0},
                                       {"archived", false}, {"last_message_at", when},
                                       {"messages", nlohmann::ordered_json::array()}});
    }
}

int labelWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("A window at rest"));
    label.resize(400, 200);
    label.show();
    QTimer::singleShot(0, [] {
        std::printf("idle-ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--label")
            return labelWindow(argc, argv);

    QCoreApplication app(argc, argv);
    Options options;
    options.driver = QStringLiteral(LUMAROQ_IDLE_DRIVER);
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runner"))
            options.runner = args[i + 1];
        else if (args[i] == QLatin1String("--driver"))
            options.driver = args[i + 1];
        else if (args[i] == QLatin1String("--port"))
            options.port = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seconds"))
            options.seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle"))
            options.settle = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--screens"))
            options.screens = args[i + 1].split(QLatin1Char(','));
    }
    if (options.runner.isEmpty()) {
        std::fprintf(stderr, "usage: idle_bench --runner PATH [--port 8787] [--seconds 60] [--settle 15] "
                             "[--screens qt-label,signed-out,home,chat,library,settings] [--driver PATH]\n");
        return 2;
    }

    devservice::DevService service;
    const std::string email = "idle@example.org";
    devservice::AccountConfig accounts;
    // Long enough that no refresh falls into a measurement.
    accounts.accessTokenSeconds = 24 * 3600;
    accounts.accounts.push_back({.email = email, .password = "idle-bench-password", .name = "Ada Idle"});
    auto routes = devservice::installServiceRoutes(service, accounts);
    fillLibrary(service, *routes.assistant);
    if (!service.start("127.0.0.1", options.port)) {
        std::fprintf(stderr, "idle_bench: %s\n",
                     service.portInUse() ? qPrintable(QStringLiteral("port %1 is in use").arg(options.port))
                                         : qPrintable(QStringLiteral("cannot listen on port %1").arg(options.port)));
        return 1;
    }

    std::printf("At rest for %d s after %d s to settle; figures per minute.\n", options.seconds, options.settle);
    for (const QString &screen : options.screens) {
        storeSession(routes, email, screen != QLatin1String("signed-out") && screen != QLatin1String("qt-label"));
        measure(options, screen);
    }
    storeSession(routes, email, false);
    service.stop();
    return 0;
}
