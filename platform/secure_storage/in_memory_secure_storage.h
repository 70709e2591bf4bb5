#pragma once

#include "vexarin_kit/session/vexarin_secure_storage_backend.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <memory>

namespace lumaroq {

// A secure store in memory, for tests: operations can be made to fail or to take time.
class InMemorySecureStorage : public VexarinSecureStorageBackend {
public:
    enum class Operation { read, write, remove };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Every later call of the operation fails with a VexarinSecureStorageError until cleared.
    void setFailing(Operation operation, bool failing);
    // Every later call of the operation completes after the delay, and only then takes effect; with
    // no delay it completes at once.
    void setDelay(Operation operation, std::chrono::milliseconds delay);

    const QMap<QString, QString> &entries() const { return m_state->entries; }
    void put(const QString &key, const QString &value) { m_state->entries.insert(key, value); }
    int calls(Operation operation) const { return m_state->calls[index(operation)]; }

private:
    struct State {
        QMap<QString, QString> entries;
        bool failing[3] = {};
        std::chrono::milliseconds delay[3] = {};
        int calls[3] = {};
    };

    static int index(Operation operation) { return static_cast<int>(operation); }
    static QCoro::Task<> begin(std::shared_ptr<State> state, Operation operation);

    // Shared with the running operations, so that one may finish after the store is gone.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace lumaroq
