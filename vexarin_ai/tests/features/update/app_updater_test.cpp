#include "vexarin_ai/tests/features/update/update_fixture.h"

#include "vexarin_ai/app/app_lifecycle.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace std::chrono_literals;

namespace lumaroq::test {

namespace {

QStringList *messages = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (messages)
        messages->append(message);
}

} // namespace

using AppUpdaterTest = UpdateFixture;

TEST_F(AppUpdaterTest, OnlyAHigherBuildIsDownloadedWhateverTheVersionsSay)
{
    struct Case { const char *why; qint64 running; const char *version; qint64 build; UpdateStatus expected; };
    const Case cases[] = {
        {"the same build is up to date", 37, "9.9.9", 37, UpdateStatus::upToDate},
        {"an older build is up to date even with a higher version", 40, "2.0.0", 38, UpdateStatus::upToDate},
        {"the next build is downloaded", 37, "1.4.1", 38, UpdateStatus::ready},
        {"a running build that was not a number counts as 0", 0, "0.0.1", 1, UpdateStatus::ready},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        service.clearRequests();
        publish(c.version, c.build);
        auto updater = makeUpdater(c.running);
        EXPECT_EQ(updater->status(), UpdateStatus::idle);
        await(updater->check());
        EXPECT_EQ(updater->status(), c.expected) << updater->lastFailure().toStdString();
        EXPECT_FALSE(updater->busy());
        const bool downloaded = c.expected == UpdateStatus::ready;
        EXPECT_EQ(requestsTo(installerRoute(c.version, c.build)), downloaded ? 1u : 0u);
        if (downloaded) {
            ASSERT_TRUE(updater->release());
            EXPECT_EQ(updater->release()->label(), QStringLiteral("%1+%2").arg(QLatin1String(c.version)).arg(c.build));
            EXPECT_EQ(updater->installerFile(), installerPath(c.version, c.build));
            EXPECT_TRUE(QFileInfo::exists(updater->installerFile()));
        } else {
            EXPECT_FALSE(updater->release());
        }
    }
}

TEST_F(AppUpdaterTest, StatusChangesNotifyAndTheRequestsCarryNoCredential)
{
    publish("1.4.1", 38);
    auto updater = makeUpdater(37);
    QList<UpdateStatus> seen;
    QObject::connect(updater.get(), &AppUpdater::changed, [&] { seen.append(updater->status()); });
    await(updater->check());
    EXPECT_EQ(seen, (QList<UpdateStatus> {UpdateStatus::downloading, UpdateStatus::ready}));
    for (const auto &r : service.requests()) {
        EXPECT_FALSE(r.hasHeader("Authorization")) << r.path;
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.path;
    }
}

TEST_F(AppUpdaterTest, ABrokenManifestIsABadFeedAndNothingIsDownloaded)
{
    const std::string url = service.baseUrl() + installerRoute("1.5.0", 38);
    const std::string digest(64, 'a');
    const std::string bodies[] = {
        R"({"version":"1.5.0","build":"38","windows":{"url":")" + url + R"(","sha256":")" + digest + R"("}})",
        R"({"version":"1.5.0","build":38,"windows":{"url":")" + url + R"(","sha256":")" + digest.substr(1) + R"("}})",
        R"({"version":"1.5.0","build":38,"windows":{"url":"http://downloads.vexarin.example/a.exe","sha256":")" + digest + R"("}})",
        R"({"version":"..\\..\\evil","build":38,"windows":{"url":")" + url + R"(","sha256":")" + digest + R"("}})",
        R"({"version":"1.5.0","build":38})",
        "not json",
    };
    auto updater = makeUpdater(37);
    for (const auto &body : bodies) {
        SCOPED_TRACE(body);
        setManifest(body);
        await(updater->check());
        EXPECT_EQ(updater->status(), UpdateStatus::failed);
        EXPECT_EQ(updater->lastFailure(), QStringLiteral("bad feed"));
    }
    EXPECT_EQ(requestsTo(installerRoute("1.5.0", 38)), 0u);
    EXPECT_FALSE(QFileInfo::exists(folder())) << "no folder is made for a refused manifest";
}

TEST_F(AppUpdaterTest, RefusedAnswersFailWithTheirStatusInTheLog)
{
    QStringList lines;
    messages = &lines;
    const auto previous = qInstallMessageHandler(collect);
    QLoggingCategory::setFilterRules(QStringLiteral("lumaroq.update.debug=true"));

    auto updater = makeUpdater(37);
    service.queue("GET", devservice::updateManifestPath, devservice::ScriptedResponse::json(503, "{}"));
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::failed);
    EXPECT_EQ(updater->lastFailure(), QStringLiteral("feed 503"));

    publish("1.4.1", 38);
    service.queue("GET", installerRoute("1.4.1", 38), devservice::ScriptedResponse::json(404, "{}"));
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::failed);
    EXPECT_EQ(updater->lastFailure(), QStringLiteral("download 404"));

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    messages = nullptr;
    EXPECT_EQ(lines.filter(QStringLiteral("update check failed: ")),
              (QStringList {"update check failed: feed 503", "update check failed: download 404"}));

    // From failed, the next check runs again.
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::ready);
}

TEST_F(AppUpdaterTest, AProvenInstallerLeftFromEarlierIsUsedWithoutDownloading)
{
    const QByteArray bytes = publish("1.4.1", 38);
    QDir().mkpath(folder());
    QFile left(installerPath("1.4.1", 38));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(bytes);
    left.close();

    auto updater = makeUpdater(37);
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::ready);
    EXPECT_EQ(requestsTo(installerRoute("1.4.1", 38)), 0u);
    EXPECT_EQ(verifier->asked, QStringList {installerPath("1.4.1", 38)});
}

TEST_F(AppUpdaterTest, AnInstallerThatFailsTheProofIsDeletedAndNeverOffered)
{
    struct Case { const char *why; bool rightDigest; bool signedByMaker; };
    const Case cases[] = {
        {"the digest differs", false, true},
        {"signed by another certificate or not at all", true, false},
    };
    qint64 build = 38;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto digest = c.rightDigest ? std::nullopt : std::optional<QString>(sha256Of("something else"));
        publish("1.4.1", build, "MZ bytes", digest, c.signedByMaker);
        auto updater = makeUpdater(37);
        await(updater->check());
        EXPECT_EQ(updater->status(), UpdateStatus::failed);
        EXPECT_EQ(updater->lastFailure(), QStringLiteral("installer failed verification"));
        EXPECT_FALSE(QFileInfo::exists(installerPath("1.4.1", build)));
        EXPECT_TRUE(updater->installerFile().isEmpty());
        EXPECT_FALSE(updater->release());
        verifier->signedContents.clear();
        ++build;
    }
}

TEST_F(AppUpdaterTest, ADownloadLargerThanAnnouncedOrAllowedFails)
{
    const QByteArray bytes(4000, 'M');
    // No size in the manifest: the updater's own limit holds.
    options.downloadLimit = 3999;
    publish("1.4.1", 38, bytes);
    auto limited = makeUpdater(37);
    await(limited->check());
    EXPECT_EQ(limited->status(), UpdateStatus::failed);
    EXPECT_EQ(limited->lastFailure(), QStringLiteral("download too large"));
    EXPECT_FALSE(QFileInfo::exists(installerPath("1.4.1", 38)));

    // The manifest's size, when it gives one, in the place of the limit.
    options.downloadLimit = qint64(1) << 30;
    const auto manifestWithSize = [&](qint64 size) {
        setManifest(R"({"version":"1.4.1","build":38,"windows":{"url":")" + service.baseUrl()
                    + installerRoute("1.4.1", 38) + R"(","sha256":")" + sha256Of(bytes).toStdString()
                    + R"(","size":)" + std::to_string(size) + "}}");
    };
    manifestWithSize(1000);
    auto announced = makeUpdater(37);
    await(announced->check());
    EXPECT_EQ(announced->status(), UpdateStatus::failed);
    EXPECT_EQ(announced->lastFailure(), QStringLiteral("download too large"));
    EXPECT_FALSE(QFileInfo::exists(installerPath("1.4.1", 38)));

    manifestWithSize(bytes.size());
    auto exact = makeUpdater(37);
    await(exact->check());
    EXPECT_EQ(exact->status(), UpdateStatus::ready);
    QFile written(installerPath("1.4.1", 38));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}

TEST_F(AppUpdaterTest, RunsOneCheckAtATimeAndNoneOnceReady)
{
    publish("1.4.1", 38);
    // The first answer comes late, so that the check is still running when more are asked for.
    service.queue("GET", devservice::updateManifestPath,
                  devservice::ScriptedResponse {.status = 200, .body = lastManifest, .delay = 300ms});
    auto updater = makeUpdater(37);
    auto first = updater->check();
    EXPECT_TRUE(updater->busy());
    await(updater->check());
    await(updater->check());
    await(std::move(first));
    EXPECT_EQ(manifestRequests(), 1u) << "checks asked for during a check are dropped";
    EXPECT_FALSE(updater->busy());
    ASSERT_EQ(updater->status(), UpdateStatus::ready);
    await(updater->check());
    EXPECT_EQ(manifestRequests(), 1u) << "ready is final";
}

TEST_F(AppUpdaterTest, StartChecksAtOnceAndThenOnItsPeriod)
{
    publish("1.4.0", 37);
    {
        options.period = std::chrono::hours(6);
        auto sixHours = makeUpdater(37);
        EXPECT_EQ(sixHours->period(), std::chrono::hours(6));
        sixHours->start();
        sixHours->start();
        EXPECT_TRUE(sixHours->timerActive());
        ASSERT_TRUE(spinUntil([&] { return !sixHours->busy() && sixHours->status() == UpdateStatus::upToDate; }));
        EXPECT_EQ(manifestRequests(), 1u) << "the second start runs no second check while the first runs";
        sixHours->dispose();
        EXPECT_FALSE(sixHours->timerActive());
    }
    service.clearRequests();
    options.period = 40ms;
    auto updater = makeUpdater(37);
    updater->start();
    ASSERT_TRUE(spinUntil([&] { return manifestRequests() >= 3; }));
    updater->dispose();
    ASSERT_TRUE(spinUntil([&] { return !updater->busy(); }));
    const size_t after = manifestRequests();
    spin(150ms);
    EXPECT_EQ(manifestRequests(), after) << "a disposed updater checks no more";
}

TEST_F(AppUpdaterTest, AStalledManifestFailsAndLeavesTheNextCheckFree)
{
    // The fixture's stall limit of 10 s, which a quick answer on a busy machine stays far within, against a manifest
    // that does not come while the test runs: only the limit ends the first check. Qt keeps the limit's timer, so no
    // clock of the test's can run it.
    auto updater = makeUpdater(37);
    service.queue("GET", devservice::updateManifestPath,
                  devservice::ScriptedResponse {.status = 200, .body = "{}", .delay = 120s});
    await(updater->check(), options.stallTimeout + 20s);
    EXPECT_EQ(updater->status(), UpdateStatus::failed);
    EXPECT_TRUE(updater->lastFailure().startsWith(QStringLiteral("feed failed: "))) << updater->lastFailure().toStdString();
    EXPECT_FALSE(updater->busy());
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::upToDate);
}

TEST_F(AppUpdaterTest, InstallStartsTheProvenInstallerThenShutsDownAndEnds)
{
    publish("1.4.1", 38);
    service.queue("GET", installerRoute("1.4.1", 38),
                  devservice::ScriptedResponse {.status = 200, .contentType = "application/octet-stream",
                                                .body = "MZ installer", .delay = 400ms});
    AppLifecycle lifecycle;
    QStringList order;
    lifecycle.addExitRequestHandler([&]() -> QCoro::Task<bool> {
        order.append(QStringLiteral("bridge stopped"));
        co_return true;
    });
    auto updater = makeUpdater(37);
    updater->setLifecycle(&lifecycle);
    auto checking = updater->check();
    ASSERT_TRUE(spinUntil([&] { return updater->status() == UpdateStatus::downloading; }));
    await(updater->install());
    EXPECT_TRUE(launcher->starts.isEmpty()) << "install while downloading does nothing";
    await(std::move(checking));
    ASSERT_EQ(updater->status(), UpdateStatus::ready);

    verifier->asked.clear();
    await(updater->install());
    EXPECT_EQ(verifier->asked, QStringList {updater->installerFile()}) << "proven once more right before it starts";
    ASSERT_EQ(launcher->starts.size(), 1);
    EXPECT_EQ(launcher->starts[0].program, installerPath("1.4.1", 38));
    EXPECT_EQ(launcher->starts[0].arguments,
              (QStringList {"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS"}));
    EXPECT_EQ(order, QStringList {"bridge stopped"});
    EXPECT_EQ(exitCode, 0);
}

TEST_F(AppUpdaterTest, AShutdownThatHangsDoesNotHoldTheInstallerBack)
{
    publish("1.4.1", 38);
    options.shutdownBound = 150ms;
    AppLifecycle lifecycle;
    lifecycle.addExitRequestHandler([]() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::seconds(30));
        co_return true;
    });
    auto updater = makeUpdater(37);
    updater->setLifecycle(&lifecycle);
    await(updater->check());
    ASSERT_EQ(updater->status(), UpdateStatus::ready);
    await(updater->install(), std::chrono::seconds(10));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(AppUpdaterTest, AnInstallerChangedAfterItsProofIsDeletedInsteadOfStarted)
{
    publish("1.4.1", 38);
    auto updater = makeUpdater(37);
    await(updater->check());
    ASSERT_EQ(updater->status(), UpdateStatus::ready);
    QFile file(updater->installerFile());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("tail");
    file.close();
    const QString path = updater->installerFile();
    await(updater->install());
    EXPECT_TRUE(launcher->starts.isEmpty());
    EXPECT_FALSE(exitCode);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(updater->status(), UpdateStatus::failed);
}

TEST_F(AppUpdaterTest, AnInstallerThatDoesNotStartIsAFailureAndTheNextCheckOffersItAgain)
{
    publish("1.4.1", 38);
    auto updater = makeUpdater(37);
    await(updater->check());
    ASSERT_EQ(updater->status(), UpdateStatus::ready);
    const QString path = updater->installerFile();
    int notified = 0;
    QObject::connect(updater.get(), &AppUpdater::changed, [&] { ++notified; });

    launcher->succeeds = false;
    await(updater->install());
    EXPECT_EQ(launcher->starts.size(), 1);
    EXPECT_FALSE(exitCode) << "the program goes on";
    EXPECT_EQ(updater->status(), UpdateStatus::failed) << "the tile says so instead of staying ready";
    EXPECT_EQ(updater->lastFailure(), QStringLiteral("the installer did not start"));
    EXPECT_GE(notified, 1);
    EXPECT_TRUE(QFileInfo::exists(path)) << "the proven file stays";

    const auto downloads = requestsTo(installerRoute("1.4.1", 38));
    await(updater->check());
    EXPECT_EQ(updater->status(), UpdateStatus::ready);
    EXPECT_EQ(requestsTo(installerRoute("1.4.1", 38)), downloads) << "reused without a download";
    launcher->succeeds = true;
    await(updater->install());
    EXPECT_EQ(exitCode, 0);
}

TEST(UpdateReleaseTest, ReadsTheManifestByItsRules)
{
    const std::string digest = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
    auto manifest = [&](const std::string &version, const std::string &build, const std::string &url,
                        const std::string &sha) {
        return QByteArray::fromStdString(R"({"version":)" + version + R"(,"build":)" + build
                                         + R"(,"windows":{"url":")" + url + R"(","sha256":")" + sha + R"("},"extra":1})");
    };
    struct Case { const char *why; QByteArray body; bool loopbackHttp; bool accepted; };
    const std::string https = "https://downloads.vexarin.example/Lumaroq-Setup.exe";
    const Case cases[] = {
        {"a digest in capitals is lower-cased", manifest("\"1.4.0\"", "38", https, digest), false, true},
        {"a whole number written with a fraction", manifest("\"1.4.0\"", "38.0", https, digest), false, true},
        {"a build that is a text", manifest("\"1.4.0\"", "\"38\"", https, digest), false, false},
        {"a build with a fraction", manifest("\"1.4.0\"", "38.5", https, digest), false, false},
        {"63 digits", manifest("\"1.4.0\"", "38", https, digest.substr(1)), false, false},
        {"a digest that is not hexadecimal", manifest("\"1.4.0\"", "38", https, std::string(64, 'g')), false, false},
        {"plain http", manifest("\"1.4.0\"", "38", "http://downloads.vexarin.example/a.exe", digest), false, false},
        {"plain http off loopback, even for the stand-in", manifest("\"1.4.0\"", "38", "http://downloads.vexarin.example/a.exe", digest), true, false},
        {"plain http on loopback for the stand-in", manifest("\"1.4.0\"", "38", "http://127.0.0.1:9/a.exe", digest), true, true},
        {"plain http on loopback for the program", manifest("\"1.4.0\"", "38", "http://127.0.0.1:9/a.exe", digest), false, false},
        {"a file address", manifest("\"1.4.0\"", "38", "file:///c:/a.exe", digest), false, false},
        {"a version with a folder in it", manifest("\"1.4/../x\"", "38", https, digest), false, false},
        {"a version with a quote and a space", manifest("\"1.4' x\"", "38", https, digest), false, false},
        {"a version of letters, digits, dot, plus and minus", manifest("\"1.4.0-beta+r2\"", "38", https, digest), false, true},
        {"a version of 41 characters", manifest("\"" + std::string(41, '1') + "\"", "38", https, digest), false, false},
        {"an empty version", manifest("\"\"", "38", https, digest), false, false},
        {"a version that is a number", manifest("140", "38", https, digest), false, false},
        {"an array", QByteArray("[1]"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto release = UpdateRelease::fromManifest(c.body, c.loopbackHttp);
        EXPECT_EQ(release.has_value(), c.accepted);
        if (release && c.accepted) {
            EXPECT_EQ(release->build, 38);
            EXPECT_EQ(release->sha256, QString::fromStdString(digest).toLower());
        }
    }
    const auto release = UpdateRelease::fromManifest(manifest("\"1.4.0\"", "37", https, digest));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->label(), QStringLiteral("1.4.0+37"));
    EXPECT_EQ(release->url, QUrl(QString::fromStdString(https)));
    EXPECT_FALSE(release->size);

    const auto sized = [&](const std::string &size) {
        return UpdateRelease::fromManifest(QByteArray::fromStdString(
            R"({"version":"1.4.0","build":38,"windows":{"url":")" + https + R"(","sha256":")" + digest
            + R"(","size":)" + size + "}}"));
    };
    EXPECT_EQ(sized("1234")->size, 1234);
    EXPECT_FALSE(sized("0")->size) << "ignored, not a refusal";
    EXPECT_FALSE(sized("\"1234\"")->size);
    EXPECT_FALSE(sized("12.5")->size);
}

} // namespace lumaroq::test
