#pragma once

// A take's recorder that the test steers: each operation waits for the test where it says so, and
// the take's "file" is a flag the test can look at.

#include "vexarin_ai/features/chat/composer/voice_input_controller.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <memory>
#include <vector>

namespace lumaroq::test {

struct FakeTake {
    bool permission = true;
    bool holdPermission = false; // hasPermission waits for `permissionAnswer`
    VexarinSharedFuture<void> permissionAnswer = VexarinSharedFuture<void>::pending();
    bool failStart = false;
    QByteArray bytes = QByteArrayLiteral("RIFF....WAVE");

    bool started = false;
    bool stopped = false;
    bool fileExists = false;
    int discards = 0;
    int disposals = 0;
};

class FakeVoiceRecorder : public VoiceRecorder {
public:
    explicit FakeVoiceRecorder(std::shared_ptr<FakeTake> take) : m_take(std::move(take)) {}

    QCoro::Task<bool> hasPermission() override
    {
        auto take = m_take;
        if (take->holdPermission) {
            const auto answer = take->permissionAnswer;
            co_await answer;
        }
        co_return take->permission;
    }
    QCoro::Task<> start() override
    {
        if (m_take->failStart)
            throw std::runtime_error("no microphone");
        m_take->started = true;
        m_take->fileExists = true;
        co_return;
    }
    QCoro::Task<std::optional<QByteArray>> stop() override
    {
        m_take->stopped = true;
        if (!m_take->fileExists)
            co_return std::nullopt;
        co_return m_take->bytes;
    }
    QCoro::Task<> discard() override
    {
        ++m_take->discards;
        m_take->fileExists = false;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++m_take->disposals;
        co_return;
    }

private:
    std::shared_ptr<FakeTake> m_take;
};

// Puts fake recorders in place of the platform's while it lives; every take made is kept.
struct FakeRecorders {
    std::vector<std::shared_ptr<FakeTake>> takes;
    std::shared_ptr<FakeTake> next = std::make_shared<FakeTake>();
    std::function<std::shared_ptr<VoiceRecorder>()> saved = voiceRecorderFactory;

    FakeRecorders()
    {
        voiceRecorderFactory = [this] {
            takes.push_back(next);
            auto recorder = std::make_shared<FakeVoiceRecorder>(next);
            next = std::make_shared<FakeTake>();
            return std::shared_ptr<VoiceRecorder>(recorder);
        };
    }
    ~FakeRecorders() { voiceRecorderFactory = saved; }
    FakeTake &last() { return *takes.back(); }
};

} // namespace lumaroq::test
