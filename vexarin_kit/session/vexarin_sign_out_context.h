#pragma once

#include "vexarin_kit/session/vexarin_credential.h"

#include <qcoro/qcorotask.h>

#include <functional>

// Why a session ended.
enum class VexarinSignOutReason {
    userRequested,
    expired,
    accountSwitch,
    accountDeleted,
};

// Clean-up runs in phases, in this order: remote work (such as the server logout) before local.
enum class VexarinCleanupPhase {
    remote,
    local,
};

// What a clean-up step receives: the credential that was just signed out, and why.
struct VexarinSignOutContext {
    VexarinCredentialPtr credential;
    VexarinSignOutReason reason = VexarinSignOutReason::userRequested;
};

using VexarinCleaner = std::function<QCoro::Task<>(VexarinSignOutContext)>;
