#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// What the platform's secure store failed with. Its message names the operation and the platform's
// reason, never the stored text.
class VexarinSecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's secure key-value store (the keyring on Linux, a protected per-user file on
// Windows). Implementations never fall back to keeping secrets in the clear: when the platform's
// store does not answer, every operation fails with a VexarinSecureStorageError.
class VexarinSecureStorageBackend {
public:
    virtual ~VexarinSecureStorageBackend() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting an absent key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};
