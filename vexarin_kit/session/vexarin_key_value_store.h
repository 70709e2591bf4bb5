#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Texts kept by key. Every operation may fail with the store's own error.
class VexarinKeyValueStore {
public:
    virtual ~VexarinKeyValueStore() = default;

    // The stored text, or none when the key is absent.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Completes when the text is stored.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deletes the key; deleting an absent key succeeds.
    virtual QCoro::Task<> del(QString key) = 0;
};
