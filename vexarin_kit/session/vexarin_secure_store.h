#pragma once

#include "vexarin_kit/session/vexarin_key_value_store.h"
#include "vexarin_kit/session/vexarin_secure_storage_backend.h"

#include <memory>

// The program's one key-value store, over the platform's secure store. The application builds it
// once and keeps its own settings there too; copies share the platform store.
class VexarinSecureStore : public VexarinKeyValueStore {
public:
    explicit VexarinSecureStore(std::shared_ptr<VexarinSecureStorageBackend> platform);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> del(QString key) override;

private:
    std::shared_ptr<VexarinSecureStorageBackend> m_platform;
};
