#pragma once

#include "vexarin_kit/session/vexarin_secure_storage_backend.h"

#include <QString>

#include <memory>

namespace lumaroq {

// The platform's secure store for the current user; `service` names the program's entries in it.
// Where the platform's store does not answer, every operation fails; nothing is ever kept in the
// clear instead.
std::shared_ptr<VexarinSecureStorageBackend> createSecureStorage(const QString &service = QStringLiteral("Lumaroq"));

} // namespace lumaroq
