#pragma once

// The device service against the in-process stand-in, with a store in memory, application server
// sessions the test scripts and short intervals.

#include "vexarin_ai/bridge/device_service.h"

#include "vexarin_ai/bridge/mcp/mcp_exception.h"

#include "vexarin_ai/tests/support/assistant_api_fixture.h"
#include "devservice/device_routes.h"
#include "testing/async_test.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

namespace lumaroq::test {

// A key-value store in memory that can be told to fail.
class MemoryStore : public VexarinKeyValueStore {
public:
    std::map<QString, QString> values;
    bool failWrites = false;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        ++writes;
        if (failWrites)
            throw std::runtime_error("store refused");
        values[key] = value;
        co_return;
    }
    QCoro::Task<> del(QString key) override
    {
        values.erase(key);
        co_return;
    }
};

// An application server's session as the device service drives it.
class FakeServerSession : public McpSession {
public:
    QList<McpTool> tools;
    std::optional<QString> startFailure;
    std::function<QCoro::Task<McpCallResult>(QString, Json)> onCall;
    int starts = 0;
    int stops = 0;
    bool stopped = false;

    QCoro::Task<> start() override
    {
        ++starts;
        if (startFailure)
            throw McpException(*startFailure);
        co_return;
    }
    QCoro::Task<QList<McpTool>> listTools() override
    {
        auto starting = start();
        co_await std::move(starting);
        co_return tools;
    }
    QCoro::Task<McpCallResult> callTool(QString name, Json arguments) override
    {
        if (onCall) {
            auto answering = onCall(name, arguments);
            co_return co_await std::move(answering);
        }
        co_return McpCallResult {QStringLiteral("done ") + name, false};
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        stopped = true;
        co_return;
    }
};

inline McpTool tool(const char *name)
{
    return McpTool {QString::fromLatin1(name), QStringLiteral("does ") + QString::fromLatin1(name),
                    Json::object({{"type", "object"}})};
}

class DeviceServiceTest : public test::AssistantApiFixture {
protected:
    // The service as the app makes it, with short intervals and sessions the test controls.
    DeviceService &makeService(std::optional<QString> account = QStringLiteral("acct-1"))
    {
        DeviceServiceOptions options;
        options.accountKey = std::move(account);
        options.hostName = QStringLiteral("Test PC");
        options.pollInterval = pollInterval;
        options.heartbeatInterval = heartbeatInterval;
        options.resultRetryWaits = {std::chrono::milliseconds(40), std::chrono::milliseconds(80),
                                    std::chrono::milliseconds(160)};
        options.probe = [this](int port) -> QCoro::Task<bool> {
            probed.append(port);
            co_return reachablePorts.contains(port);
        };
        options.sessionFactory = [this](const BridgeServerSpec &spec) -> std::shared_ptr<McpSession> {
            if (realSessions)
                return realSessions(spec);
            auto made = std::make_shared<FakeServerSession>();
            made->tools = toolsOf.value(spec.key);
            if (startFailures.contains(spec.key))
                made->startFailure = startFailures.value(spec.key);
            if (onCallOf.count(spec.key))
                made->onCall = onCallOf[spec.key];
            made_[spec.key].push_back(made);
            return made;
        };
        bridge = std::make_unique<DeviceService>(*api, memory, baseUrl(), httpTransport(http), options);
        QObject::connect(bridge.get(), &DeviceService::changed, [this] { ++notifications; });
        return *bridge;
    }

    static std::string failure(std::exception_ptr error)
    {
        if (!error)
            return "no error recorded";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return std::string(typeid(e).name()) + ": " + e.what();
        } catch (...) {
            return "an error that is not a std::exception";
        }
    }

    QString baseUrl() const { return QString::fromStdString(service.baseUrl()) + QStringLiteral("/api"); }
    devservice::DevService &stand() { return service; }

    // Pairs against the stand-in and gives the device id.
    QString paired()
    {
        test::await(bridge->pair());
        EXPECT_TRUE(bridge->device()) << failure(bridge->lastError());
        return bridge->device() ? bridge->device()->id : QString();
    }

    std::vector<devservice::RecordedRequest> requestsTo(const std::string &pathPart)
    {
        std::vector<devservice::RecordedRequest> out;
        for (const auto &r : stand().requests()) {
            if (r.path.find(pathPart) != std::string::npos)
                out.push_back(r);
        }
        return out;
    }

    Json deviceCall(const std::string &id)
    {
        std::lock_guard guard(stand().stateMutex());
        for (const Json &call : store->deviceCalls) {
            if (call["id"] == id)
                return call;
        }
        return Json();
    }

    // The link's intervals; a test that counts polls makes them long before it makes the service.
    std::chrono::milliseconds pollInterval {30};
    std::chrono::milliseconds heartbeatInterval {200};
    MemoryStore memory;
    std::unique_ptr<DeviceService> bridge;
    int notifications = 0;
    QList<int> probed;
    QSet<int> reachablePorts;
    QMap<QString, QList<McpTool>> toolsOf;
    QMap<QString, QString> startFailures;
    std::map<QString, std::function<QCoro::Task<McpCallResult>(QString, Json)>> onCallOf;
    std::map<QString, std::vector<std::shared_ptr<FakeServerSession>>> made_;
    DeviceServiceOptions::SessionFactory realSessions;
};

} // namespace lumaroq::test
