#include "devservice/update_routes.h"

#include "devservice/dev_service.h"

#include <httplib.h>

#include <mutex>

namespace devservice {

namespace {

// Names of the stand-in's own choosing: nothing that could leave the folder.
const char *const installerName = "[A-Za-z0-9][A-Za-z0-9._+-]{0,120}";

const char *const firstManifest = R"({"version":"0.0.0","build":0,"windows":{"url":"https://downloads.vexarin.example/Lumaroq-Setup-0.0.0+0.exe","sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}})";

} // namespace

std::shared_ptr<UpdateStore> installUpdateRoutes(DevService &service)
{
    auto store = std::make_shared<UpdateStore>();
    store->manifest = firstManifest;
    DevService *owner = &service;
    service.route("GET", updateManifestPath, [owner, store](const httplib::Request &, httplib::Response &response) {
        std::lock_guard guard(owner->stateMutex());
        response.status = 200;
        response.set_content(store->manifest, "application/json");
    });
    service.route("GET", std::string(installerFolderPath) + installerName,
                  [owner, store](const httplib::Request &request, httplib::Response &response) {
                      const std::string name = request.path.substr(std::string(installerFolderPath).size());
                      std::lock_guard guard(owner->stateMutex());
                      const auto it = store->installers.find(name);
                      if (it == store->installers.end()) {
                          response.status = 404;
                          response.set_content("not found", "text/plain");
                          return;
                      }
                      response.status = 200;
                      response.set_content(it->second, "application/octet-stream");
                  });
    return store;
}

void setUpdateManifest(DevService &service, UpdateStore &store, std::string body)
{
    std::lock_guard guard(service.stateMutex());
    store.manifest = std::move(body);
}

void putInstaller(DevService &service, UpdateStore &store, const std::string &name, std::string bytes)
{
    std::lock_guard guard(service.stateMutex());
    store.installers[name] = std::move(bytes);
}

void installUpdateControlRoutes(DevService &service, std::shared_ptr<UpdateStore> store)
{
    DevService *owner = &service;
    service.route("PUT", "/api/dev/update/manifest", [owner, store](const httplib::Request &request,
                                                                   httplib::Response &response) {
        setUpdateManifest(*owner, *store, request.body);
        response.status = 204;
    });
    const std::string prefix = "/api/dev/update/installers/";
    service.route("PUT", prefix + installerName, [owner, store, prefix](const httplib::Request &request,
                                                                       httplib::Response &response) {
        putInstaller(*owner, *store, request.path.substr(prefix.size()), request.body);
        response.status = 204;
    });
}

} // namespace devservice
