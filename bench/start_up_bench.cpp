// Times the program's start from outside: from starting the process to its first painted frame
// (whatever it shows: the sign-in page's loading state while the sign-in options are on their way),
// and to the first frame of the sign-in form (nothing stored) and of the signed-in home (a stored
// session), with the resident memory and the shared libraries mapped at each moment, beside the
// floor: a Qt window with one label (start_up_floor) started the same way. The runs alternate
// (floor, signed out, signed in, again), so that the load of a busy machine falls on all alike;
// medians, and each one's ratio to the floor's. Runs the stand-in service in-process on the port the program was built for, and needs a
// keyring and an X server:
//   scripts/with-session.sh --xvfb build-run/bench/start_up_bench --runner build-run/runner/vexarin_ai
//       --floor build-run/bench/start_up_floor [--runs 11] [--libraries]
// --libraries lists the libraries mapped at the first frame of each, and which of them the floor lacks;
// --compare PATH starts another build of the program in the same rounds, to read two builds under
// the same load.
#include "devservice/account_routes.h"
#include "devservice/assistant_routes.h"
#include "devservice/dev_service.h"
#include "platform/secure_storage/secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_credential.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QCoreApplication>
#include <QFileInfo>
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

// A library mapped at the first frame, and what of it was resident; the path is empty for all the
// memory of no library (heap, stacks, other files).
struct Mapped {
    QString path;
    qint64 residentKb = 0;
};

struct Run {
    double ms = -1;
    double rssMb = -1;
    QList<Mapped> libraries;
};

Run runOnce(const QString &program, const QString &widget)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    process.start(program, {QStringLiteral("--report-first-frame"), widget});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("library ")) {
            const qsizetype path = line.indexOf(' ', 8);
            const QString name = QString::fromLocal8Bit(line.mid(path + 1));
            run.libraries.append({name.startsWith(u'/') ? name : QString(), line.mid(8, path - 8).toLongLong()});
            continue;
        }
        const QList<QByteArray> words = line.trimmed().split(' ');
        const qsizetype at = words.indexOf("first-frame-ns");
        if (at >= 0 && at + 3 < words.size()) {
            run.ms = (words[at + 1].toLongLong() - started) / 1e6;
            run.rssMb = words[at + 3].toLongLong() / 1024.0;
        }
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// One of the starts the rounds alternate between.
struct Subject {
    QByteArray what;
    QString program;
    QString widget;
    std::vector<double> ms;
    std::vector<double> rss;
    QList<Mapped> libraries; // of the last run

    qsizetype libraryCount() const
    {
        return std::count_if(libraries.begin(), libraries.end(), [](const Mapped &m) { return !m.path.isEmpty(); });
    }

    void measure(int round)
    {
        const Run run = runOnce(program, widget);
        if (run.ms < 0) {
            std::printf("%s: run %d gave no frame of %s\n", what.constData(), round + 1, qPrintable(widget));
            return;
        }
        ms.push_back(run.ms);
        rss.push_back(run.rssMb);
        libraries = run.libraries;
        std::printf("%s: run %d: %.0f ms, %.1f MB, %lld libraries\n", what.constData(), round + 1, run.ms, run.rssMb,
                    static_cast<long long>(libraryCount()));
    }
};

QString shortName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString runner;
    QString compared;
    QString floor;
    int port = 8787;
    int runs = 11;
    bool listLibraries = false;
    QString signedOutWidget = QStringLiteral("vexarin-auth-email");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--libraries"))
            listLibraries = true;
        else if (args[i] == QLatin1String("--runner") && hasValue)
            runner = args[++i];
        else if (args[i] == QLatin1String("--compare") && hasValue)
            compared = args[++i];
        else if (args[i] == QLatin1String("--floor") && hasValue)
            floor = args[++i];
        else if (args[i] == QLatin1String("--port") && hasValue)
            port = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && hasValue)
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--signed-out-widget") && hasValue)
            signedOutWidget = args[++i];
    }
    if (runner.isEmpty() || floor.isEmpty()) {
        std::fprintf(stderr, "usage: start_up_bench --runner PATH --floor PATH [--compare PATH] [--port 8787] [--runs 11]"
                             " [--libraries] [--signed-out-widget NAME]\n");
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
    const QString welcomeKey = QStringLiteral("vexarin_ai.welcome_seen.bench");
    const auto credential = makeVexarinCredential({QStringLiteral("bench-token"), QStringLiteral("bench"),
                                                   std::nullopt, std::nullopt});
    const QString stored = QString::fromStdString(credential->toJson().dump());
    lumaroq::test::await(store->remove(key));
    lumaroq::test::await(store->remove(welcomeKey));

    Subject floorStart {"floor", floor, QStringLiteral("floor-label"), {}, {}, {}};
    const QString anyWidget = QStringLiteral("*");
    std::vector<Subject> signedOut {{"signed out, first frame", runner, anyWidget, {}, {}, {}},
                                    {"signed out, sign-in form", runner, signedOutWidget, {}, {}, {}}};
    std::vector<Subject> signedIn {{"signed in, first frame", runner, anyWidget, {}, {}, {}},
                                   {"signed in, home", runner, QStringLiteral("home-shell"), {}, {}, {}}};
    if (!compared.isEmpty()) {
        signedOut.push_back({"signed out, first frame (compared)", compared, anyWidget, {}, {}, {}});
        signedOut.push_back({"signed out, sign-in form (compared)", compared, signedOutWidget, {}, {}, {}});
        signedIn.push_back({"signed in, first frame (compared)", compared, anyWidget, {}, {}, {}});
        signedIn.push_back({"signed in, home (compared)", compared, QStringLiteral("home-shell"), {}, {}, {}});
    }
    for (int round = 0; round < runs; ++round) {
        floorStart.measure(round);
        for (Subject &subject : signedOut)
            subject.measure(round);
        lumaroq::test::await(store->write(key, stored));
        lumaroq::test::await(store->write(welcomeKey, QStringLiteral("1")));
        for (Subject &subject : signedIn)
            subject.measure(round);
        lumaroq::test::await(store->remove(key));
        lumaroq::test::await(store->remove(welcomeKey));
    }
    service.stop();

    std::vector<const Subject *> subjects {&floorStart};
    for (const Subject &subject : signedOut)
        subjects.push_back(&subject);
    for (const Subject &subject : signedIn)
        subjects.push_back(&subject);
    const double floorMs = median(floorStart.ms);
    const double floorRss = median(floorStart.rss);
    for (const Subject *subject : subjects) {
        const double ms = median(subject->ms);
        const double rss = median(subject->rss);
        std::printf("%s: median of %zu: first frame %.0f ms (%.2fx the floor), resident memory %.1f MB (%.2fx), "
                    "%lld libraries\n",
                    subject->what.constData(), subject->ms.size(), ms, ms / floorMs, rss, rss / floorRss,
                    static_cast<long long>(subject->libraryCount()));
    }
    if (listLibraries) {
        QStringList floorNames;
        for (const Mapped &library : floorStart.libraries)
            floorNames.append(shortName(library.path));
        for (const Subject *subject : subjects) {
            std::printf("%s: libraries mapped at the first frame (resident kB, path) of its last run:\n",
                        subject->what.constData());
            qint64 notInFloorKb = 0;
            for (const Mapped &library : subject->libraries) {
                const bool extra = subject != &floorStart && !library.path.isEmpty()
                                   && !floorNames.contains(shortName(library.path));
                notInFloorKb += extra ? library.residentKb : 0;
                std::printf("  %6lld  %s%s\n", static_cast<long long>(library.residentKb),
                            library.path.isEmpty() ? "(no library: heap, stacks, other files)" : qPrintable(library.path),
                            extra ? "  (not in the floor)" : "");
            }
            if (subject != &floorStart)
                std::printf("  %6lld  in all in the libraries the floor lacks\n", static_cast<long long>(notInFloorKb));
        }
    }
    return 0;
}
