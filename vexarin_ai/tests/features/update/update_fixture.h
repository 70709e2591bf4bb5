#pragma once

// The updater against the in-process stand-in service, with a signature verifier and an installer
// launcher that record what they were asked, and a download folder of the test's own.

#include "vexarin_ai/features/update/app_updater.h"

#include "devservice/dev_service.h"
#include "devservice/update_routes.h"
#include "platform/code_signing/signature_verifier.h"
#include "platform/installer_launcher/installer_launcher.h"
#include "testing/async_test.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq::test {

inline const QString signerOfTests = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");

// Proves a file signed when its content is in `signedContents` (as if the maker signed exactly
// those) and the thumbprint asked for is the tests' signer.
class FakeVerifier : public SignatureVerifier {
public:
    QList<QByteArray> signedContents;
    QStringList asked; // the paths, in order
    QCoro::Task<bool> verify(QString path, QString thumbprint) override
    {
        asked.append(path);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            co_return false;
        co_return thumbprint.toUpper() == signerOfTests && signedContents.contains(f.readAll());
    }
};

class FakeLauncher : public InstallerLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    QList<Start> starts;
    bool succeeds = true;
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        starts.append({program, arguments});
        return succeeds;
    }
};

inline QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

struct UpdateFixture : ::testing::Test {
    devservice::DevService service;
    std::shared_ptr<devservice::UpdateStore> updates = devservice::installUpdateRoutes(service);
    std::shared_ptr<FakeVerifier> verifier = std::make_shared<FakeVerifier>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    QTemporaryDir temp;
    std::optional<int> exitCode;
    AppUpdater::Options options;

    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(temp.isValid());
        options = AppUpdater::Options {
            .verifier = verifier,
            .launcher = launcher,
            .signerThumbprint = signerOfTests,
            .period = std::chrono::milliseconds(0),
            .stallTimeout = std::chrono::seconds(10),
            .shutdownBound = std::chrono::seconds(5),
            .exitProcess = [this](int code) { exitCode = code; },
            .loopbackHttp = true,
        };
    }

    QString folder() const { return temp.path() + QStringLiteral("/updates"); }

    std::unique_ptr<AppUpdater> makeUpdater(qint64 build = 37, const QString &version = QStringLiteral("1.4.0"))
    {
        UpdaterSettings settings {
            .currentBuild = build,
            .versionLabel = version + QLatin1Char('+') + QString::number(build),
            .folder = [path = folder()] { return path; },
            .manifest = QUrl(QString::fromStdString(service.baseUrl()) + QString::fromLatin1(devservice::updateManifestPath)),
        };
        return std::make_unique<AppUpdater>(std::move(settings), options);
    }

    static std::string fileNameOf(const char *version, qint64 build)
    {
        return "Lumaroq-Setup-" + std::string(version) + "+" + std::to_string(build) + ".exe";
    }
    QString installerPath(const char *version, qint64 build) const
    {
        return folder() + QLatin1Char('/') + QString::fromStdString(fileNameOf(version, build));
    }
    std::string installerRoute(const char *version, qint64 build) const
    {
        return devservice::installerFolderPath + fileNameOf(version, build);
    }

    // Serves `bytes` as the installer of that release and a manifest naming it with `digest`
    // (their own digest when none); the verifier takes them as signed unless told otherwise.
    QByteArray publish(const char *version, qint64 build, QByteArray bytes = "MZ installer",
                       std::optional<QString> digest = std::nullopt, bool signedByMaker = true)
    {
        devservice::putInstaller(service, *updates, fileNameOf(version, build), bytes.toStdString());
        const std::string url = service.baseUrl() + installerRoute(version, build);
        const std::string sha = (digest ? *digest : sha256Of(bytes)).toStdString();
        setManifest(R"({"version":")" + std::string(version) + R"(","build":)" + std::to_string(build)
                    + R"(,"windows":{"url":")" + url + R"(","sha256":")" + sha + R"("}})");
        if (signedByMaker)
            verifier->signedContents.append(bytes);
        return bytes;
    }

    std::string lastManifest;
    void setManifest(const std::string &body)
    {
        lastManifest = body;
        devservice::setUpdateManifest(service, *updates, body);
    }

    // An updater of build 1.4.0+37 in the given status; a download is held open (and awaited at the
    // end of the test) for `downloading`.
    std::optional<QCoro::Task<>> pending;
    std::unique_ptr<AppUpdater> updaterIn(UpdateStatus status)
    {
        auto updater = makeUpdater(37);
        switch (status) {
        case UpdateStatus::idle:
            break;
        case UpdateStatus::upToDate:
            publish("1.4.0", 37);
            await(updater->check());
            break;
        case UpdateStatus::downloading:
            publish("1.4.1", 38);
            service.queue("GET", installerRoute("1.4.1", 38),
                          devservice::ScriptedResponse {.status = 200, .contentType = "application/octet-stream",
                                                        .body = "MZ installer", .delay = std::chrono::milliseconds(1500)});
            pending.emplace(updater->check());
            EXPECT_TRUE(spinUntil([&] { return updater->status() == UpdateStatus::downloading; }));
            break;
        case UpdateStatus::ready:
            publish("1.4.1", 38);
            await(updater->check());
            break;
        case UpdateStatus::failed:
            service.queue("GET", devservice::updateManifestPath, devservice::ScriptedResponse::json(503, "{}"));
            await(updater->check());
            break;
        }
        EXPECT_EQ(updater->status(), status);
        return updater;
    }
    void finishPending()
    {
        if (pending) {
            await(std::move(*pending));
            pending.reset();
        }
    }

    size_t requestsTo(const std::string &path) const
    {
        size_t n = 0;
        for (const auto &r : service.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    size_t manifestRequests() const { return requestsTo(devservice::updateManifestPath); }
};

} // namespace lumaroq::test
