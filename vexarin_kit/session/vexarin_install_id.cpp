#include "vexarin_kit/session/vexarin_install_id.h"

#include "vexarin_kit/api/vexarin_api_client.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcVexarinInstallId, "vexarin.install_id")

VexarinInstallId::VexarinInstallId(std::shared_ptr<VexarinKeyValueStore> store)
    : m_store(std::move(store))
{
    if (!m_store)
        throw std::invalid_argument("VexarinInstallId needs a store");
}

VexarinSharedFuture<QString> VexarinInstallId::get()
{
    if (!m_value.isValid())
        m_value = VexarinSharedFuture<QString>::start(load(m_store));
    return m_value;
}

QString VexarinInstallId::toString() const
{
    return QStringLiteral("VexarinInstallId(%1)").arg(QLatin1String(storageKey));
}

QCoro::Task<QString> VexarinInstallId::load(std::shared_ptr<VexarinKeyValueStore> store)
{
    const QString key = QString::fromLatin1(storageKey);
    try {
        const auto stored = co_await store->read(key);
        if (stored && !stored->isEmpty())
            co_return *stored;
    } catch (const std::exception &e) {
        qCWarning(lcVexarinInstallId) << "reading the install id failed:" << e.what();
        co_return VexarinApiClient::newIdempotencyKey();
    }
    QString id = VexarinApiClient::newIdempotencyKey();
    try {
        co_await store->write(key, id);
    } catch (const std::exception &e) {
        qCWarning(lcVexarinInstallId) << "storing the install id failed:" << e.what();
    }
    co_return id;
}
