#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/session/vexarin_key_value_store.h"

#include <QString>

#include <memory>

// The random id that names this installation to the account service, kept in the store. It never
// fails: when the store does, a fresh id serves for the rest of the process without being stored.
class VexarinInstallId {
public:
    static constexpr const char *storageKey = "vexarin.auth.device_id";

    explicit VexarinInstallId(std::shared_ptr<VexarinKeyValueStore> store);

    // The same pending value for every call.
    VexarinSharedFuture<QString> get();

    QString toString() const;

private:
    static QCoro::Task<QString> load(std::shared_ptr<VexarinKeyValueStore> store);

    std::shared_ptr<VexarinKeyValueStore> m_store;
    VexarinSharedFuture<QString> m_value;
};
