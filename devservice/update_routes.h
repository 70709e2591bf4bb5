#pragma once

#include <map>
#include <memory>
#include <string>

namespace devservice {

class DevService;

// What the update area serves. Shared by its routes under the service's state lock.
struct UpdateStore {
    // The manifest's body exactly as served; tests set broken ones too.
    std::string manifest;
    // Installer file name to its bytes, served under /downloads/desktop/windows/.
    std::map<std::string, std::string> installers;
};

// The path of the manifest and the folder of the installers.
inline constexpr const char *updateManifestPath = "/downloads/desktop/windows/latest.json";
inline constexpr const char *installerFolderPath = "/downloads/desktop/windows/";

// GET the manifest path serves the manifest; GET the folder followed by a name serves that
// installer as application/octet-stream (404 when there is none). At first the manifest names
// build 0, so every running program is up to date. Call before the service starts.
std::shared_ptr<UpdateStore> installUpdateRoutes(DevService &service);

// Replaces the manifest; takes the service's state lock.
void setUpdateManifest(DevService &service, UpdateStore &store, std::string body);
// Adds or replaces an installer; takes the service's state lock.
void putInstaller(DevService &service, UpdateStore &store, const std::string &name, std::string bytes);

// Stand-in only, so that a running program can be offered an update by hand:
// PUT /api/dev/update/manifest with the manifest as the body, and
// PUT /api/dev/update/installers/<name> with the installer's bytes as the body.
void installUpdateControlRoutes(DevService &service, std::shared_ptr<UpdateStore> store);

} // namespace devservice
