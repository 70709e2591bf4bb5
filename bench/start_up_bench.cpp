// Times the program's start from outside: from starting the process to the first painted frame of
// the sign-in page (nothing stored) and of the signed-in home (a stored session), and the resident
// memory at that moment; the median of several runs. Runs the stand-in service in-process on the port
// the program was built for, and needs a keyring and an X server:
//   scripts/with-session.sh --xvfb build-run/bench/start_up_bench --runner build-run/runner/vexarin_ai
#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Run {
    double ms = -1;
    double rssMb = -1;
};

Run runOnce(const QString &runner, const QString &widget)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    process.start(runner, {QStringLiteral("--report-first-frame"), widget});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    const qsizetype at = words.indexOf("first-frame-ns");
    if (at < 0 || at + 3 >= words.size())
        return {};
    return {(words[at + 1].toLongLong() - started) / 1e6, words[at + 3].toLongLong() / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void measure(const char *what, const QString &runner, const QString &widget, int runs)
{
    std::vector<double> ms, rss;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(runner, widget);
        if (run.ms < 0) {
            std::printf("%s: run %d gave no frame of %s\n", what, i + 1, qPrintable(widget));
            continue;
        }
        ms.push_back(run.ms);
        rss.push_back(run.rssMb);
        std::printf("%s: run %d: %.0f ms, %.1f MB\n", what, i + 1, run.ms, run.rssMb);
    }
    std::printf("%s: median of %zu: first frame %.0f ms, resident memory %.1f MB\n", what, ms.size(), median(ms),
                median(rss));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString runner;
    int port = 8787;
    int runs = 5;
    QString signedOutWidget = QStringLiteral("vexarin-auth-email");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runner"))
            runner = args[i + 1];
        else if (args[i] == QLatin1String("--port"))
            port = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--signed-out-widget"))
            signedOutWidget = args[i + 1];
    }
    if (runner.isEmpty()) {
        std::fprintf(stderr, "usage: start_up_bench --runner PATH [--port 8787] [--runs 5] [--signed-out-widget NAME]\n");
        return 2;
    }

    devservice::DevService service;
    devservice::installAccountRoutes(service, devservice::AccountConfig {});
    devservice::installAssistantRoutes(service);
    if (!service.start("127.0.0.1", port)) {
        std::fprintf(stderr, "start_up_bench: cannot listen on port %d\n", port);
        return 1;
    }

    auto store = lumaroq::createSecureStorage();
    const QString key = QString::fromLatin1(VexarinSession::storageKey);
    lumaroq::test::await(store->remove(key));
    lumaroq::test::await(store->remove(QStringLiteral("vexarin_ai.welcome_seen.bench")));
    measure("sign-in page", runner, signedOutWidget, runs);

    const auto credential = makeVexarinCredential({QStringLiteral("bench-token"), QStringLiteral("bench"),
                                                   std::nullopt, std::nullopt});
    lumaroq::test::await(store->write(key, QString::fromStdString(credential->toJson().dump())));
    lumaroq::test::await(store->write(QStringLiteral("vexarin_ai.welcome_seen.bench"), QStringLiteral("1")));
    measure("signed-in page", runner, QStringLiteral("home-shell"), runs);
    lumaroq::test::await(store->remove(key));
    service.stop();
    return 0;
}
