#include "gallery/update_gallery.h"

#include "devservice/dev_service.h"
#include "devservice/update_routes.h"
#include "platform/code_signing/signature_verifier.h"
#include "platform/installer_launcher/installer_launcher.h"
#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/features/update/update_ready_bar.h"
#include "vexarin_ai/features/update/update_tile.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace lumaroq {

namespace {

// The gallery signs nothing: every installer it serves counts as the maker's.
class TrustingVerifier : public SignatureVerifier {
public:
    QCoro::Task<bool> verify(QString, QString) override { co_return true; }
};

class NoLauncher : public InstallerLauncher {
public:
    bool startDetached(const QString &, const QStringList &) override { return false; }
};

devservice::DevService &service()
{
    static devservice::DevService instance;
    return instance;
}

void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace

QStringList updateGalleryStates()
{
    return {QStringLiteral("idle"), QStringLiteral("upToDate"), QStringLiteral("downloading"), QStringLiteral("ready"),
            QStringLiteral("failed")};
}

QWidget *makeUpdateGalleryPage(const QString &state)
{
    if (!updateGalleryStates().contains(state))
        return nullptr;
    auto &stand = service();
    const auto updates = devservice::installUpdateRoutes(stand);
    if (!stand.start())
        return nullptr;
    const std::string name = "Lumaroq-Setup-1.5.0+38.exe";
    const QByteArray installer("MZ gallery installer");
    devservice::putInstaller(stand, *updates, name, installer.toStdString());
    const std::string build = state == QLatin1String("upToDate") ? "37" : "38";
    devservice::setUpdateManifest(
        stand, *updates,
        R"({"version":"1.5.0","build":)" + build + R"(,"windows":{"url":")" + stand.baseUrl()
            + devservice::installerFolderPath + name + R"(","sha256":")"
            + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString() + R"("}})");
    if (state == QLatin1String("failed"))
        stand.queue("GET", devservice::updateManifestPath, devservice::ScriptedResponse::json(503, "{}"));
    if (state == QLatin1String("downloading"))
        stand.queue("GET", devservice::installerFolderPath + name,
                    devservice::ScriptedResponse {.status = 200, .body = "", .delay = std::chrono::hours(1)});

    const QString folder = QDir::tempPath() + QStringLiteral("/lumaroq-gallery-updates");
    QDir(folder).removeRecursively();
    auto *updater = new AppUpdater(
        UpdaterSettings {
            .currentBuild = 37,
            .versionLabel = QStringLiteral("1.4.0+37"),
            .folder = [folder] { return folder; },
            .manifest = QUrl(QString::fromStdString(stand.baseUrl() + devservice::updateManifestPath)),
        },
        AppUpdater::Options {.verifier = std::make_shared<TrustingVerifier>(),
                             .launcher = std::make_shared<NoLauncher>(),
                             .period = std::chrono::milliseconds(0),
                             .loopbackHttp = true});

    // The signed-in program stands in as a plain page holding the settings' desktop section.
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, HouseStyle::themeOf(page).pageBackground);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    auto *heading = new QLabel(QStringLiteral("Desktop"), page);
    heading->setFont(HouseStyle::themeOf(page).text[VexarinTextTheme::TitleSmall].font);
    column->addWidget(heading);
    column->addWidget(new UpdateTile(*updater, page));
    column->addStretch(1);

    auto *bar = new UpdateReadyBar(updater, page);
    updater->setParent(bar);
    if (state != QLatin1String("idle"))
        detach(updater->check());
    return bar;
}

} // namespace lumaroq
