#pragma once

#include "vexarin_auth/api/vexarin_auth_api.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/session/vexarin_session.h"
#include "vexarin_kit/tests/fake_transport.h"

#include <memory>

// The account API over a scripted transport, with a session and an install id in memory.
struct AuthApiFixture {
    FakeTransport transport;
    std::shared_ptr<lumaroq::InMemorySecureStorage> storage = std::make_shared<lumaroq::InMemorySecureStorage>();
    std::shared_ptr<VexarinKeyValueStore> store = std::make_shared<VexarinSecureStore>(storage);
    VexarinSession session {VexarinSession::Options {.store = store}};
    VexarinApiClient client {QStringLiteral("https://vexarin.example/api"), session, transport.transport()};
    std::shared_ptr<VexarinAuthApi> api = std::make_shared<VexarinAuthApi>(
        client, QStringLiteral("mobile"), std::make_shared<VexarinInstallId>(store),
        QStringLiteral("https://vexarin.example/"), QStringLiteral("/api/vexarin/auth/"));

    Json sentBody(size_t index) const
    {
        const auto &body = transport.requests().at(index).body;
        const auto *bytes = std::get_if<QByteArray>(&body);
        return bytes ? Json::parse(bytes->toStdString()) : Json();
    }
};
