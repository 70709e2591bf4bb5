#include "platform/secure_storage/in_memory_secure_storage.h"

#include <qcoro/qcorotimer.h>

namespace lumaroq {

void InMemorySecureStorage::setFailing(Operation operation, bool failing)
{
    m_state->failing[index(operation)] = failing;
}

void InMemorySecureStorage::setDelay(Operation operation, std::chrono::milliseconds delay)
{
    m_state->delay[index(operation)] = delay;
}

QCoro::Task<> InMemorySecureStorage::begin(std::shared_ptr<State> state, Operation operation)
{
    const int i = index(operation);
    ++state->calls[i];
    // Decided when called, so that a failure set up later does not reach a call already running.
    const bool failing = state->failing[i];
    if (state->delay[i].count() > 0)
        co_await QCoro::sleepFor(state->delay[i]);
    if (failing)
        throw VexarinSecureStorageError("secure storage: the test store refuses this operation");
}

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(QString key)
{
    auto state = m_state;
    co_await begin(state, Operation::read);
    const auto it = state->entries.constFind(key);
    if (it == state->entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> InMemorySecureStorage::write(QString key, QString value)
{
    auto state = m_state;
    co_await begin(state, Operation::write);
    state->entries.insert(key, value);
}

QCoro::Task<> InMemorySecureStorage::remove(QString key)
{
    auto state = m_state;
    co_await begin(state, Operation::remove);
    state->entries.remove(key);
}

} // namespace lumaroq
