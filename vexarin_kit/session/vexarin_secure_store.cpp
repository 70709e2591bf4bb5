#include "vexarin_kit/session/vexarin_secure_store.h"

#include <stdexcept>

VexarinSecureStore::VexarinSecureStore(std::shared_ptr<VexarinSecureStorageBackend> platform)
    : m_platform(std::move(platform))
{
    if (!m_platform)
        throw std::invalid_argument("VexarinSecureStore needs the platform's secure store");
}

// The platform store is held by value in each call so that a call outlives a dropped copy.
QCoro::Task<std::optional<QString>> VexarinSecureStore::read(QString key)
{
    auto platform = m_platform;
    co_return co_await platform->read(std::move(key));
}

QCoro::Task<> VexarinSecureStore::write(QString key, QString value)
{
    auto platform = m_platform;
    co_await platform->write(std::move(key), std::move(value));
}

QCoro::Task<> VexarinSecureStore::del(QString key)
{
    auto platform = m_platform;
    co_await platform->remove(std::move(key));
}
