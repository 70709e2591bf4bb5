#include "devservice/dev_service.h"
#include "devservice/update_routes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using devservice::DevService;

TEST(UpdateRoutesTest, ServesTheManifestAndTheInstallersThatTheControlRoutesSet)
{
    DevService service;
    const auto store = devservice::installUpdateRoutes(service);
    devservice::installUpdateControlRoutes(service, store);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());

    // At first every program is up to date.
    auto first = client.Get(devservice::updateManifestPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(nlohmann::json::parse(first->body)["build"], 0);

    const std::string manifest = R"({"version":"1.5.0","build":38})";
    auto set = client.Put("/api/dev/update/manifest", manifest, "application/json");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 204);
    EXPECT_EQ(client.Get(devservice::updateManifestPath)->body, manifest);

    const std::string bytes("MZ\0\x01\xff", 5);
    auto put = client.Put("/api/dev/update/installers/Lumaroq-Setup-1.5.0+38.exe", bytes, "application/octet-stream");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 204);
    auto installer = client.Get("/downloads/desktop/windows/Lumaroq-Setup-1.5.0+38.exe");
    ASSERT_TRUE(installer);
    EXPECT_EQ(installer->status, 200);
    EXPECT_EQ(installer->body, bytes);
    EXPECT_EQ(client.Get("/downloads/desktop/windows/other.exe")->status, 404);
    EXPECT_EQ(client.Put("/api/dev/update/installers/..%2Fescape", "x", "text/plain")->status, 404)
        << "a name that could leave the folder matches no route";
}
