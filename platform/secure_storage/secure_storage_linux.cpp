// The Secret Service (through QtKeychain) as the secure store.
#include "platform/secure_storage/secure_storage.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace lumaroq {
namespace {

// A finished job may still be inside its own signal emission; it goes on the next turn of the loop.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<typename J>
using JobPtr = std::unique_ptr<J, DeleteLater>;

class KeychainSecureStorage : public VexarinSecureStorageBackend {
public:
    explicit KeychainSecureStorage(QString service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
        co_await run(job.get(), std::move(key));
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        fail(job.get(), "reading");
        co_return job->textData();
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
        job->setTextData(value);
        co_await run(job.get(), std::move(key));
        fail(job.get(), "writing");
    }

    QCoro::Task<> remove(QString key) override
    {
        JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
        co_await run(job.get(), std::move(key));
        if (job->error() == QKeychain::EntryNotFound)
            co_return;
        fail(job.get(), "deleting");
    }

private:
    // The keychain runs its jobs one after another, in the order they were started.
    static QCoro::Task<> run(QKeychain::Job *job, QString key)
    {
        job->setAutoDelete(false);
        // Never plain text, whatever the platform offers.
        job->setInsecureFallback(false);
        job->setKey(key);
        auto finished = qCoro(job, &QKeychain::Job::finished);
        job->start();
        co_await std::move(finished);
    }

    static void fail(const QKeychain::Job *job, const char *operation)
    {
        if (job->error() == QKeychain::NoError)
            return;
        throw VexarinSecureStorageError(QStringLiteral("secure storage: %1 \"%2\" failed (%3): %4")
                                            .arg(QLatin1String(operation), job->key())
                                            .arg(int(job->error()))
                                            .arg(job->errorString())
                                            .toStdString());
    }

    QString m_service;
};

} // namespace

std::shared_ptr<VexarinSecureStorageBackend> createSecureStorage(const QString &service)
{
    return std::make_shared<KeychainSecureStorage>(service);
}

} // namespace lumaroq
