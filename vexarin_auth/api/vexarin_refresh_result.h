#pragma once

#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/session/vexarin_credential.h"

#include <QString>

#include <variant>

// The service issued a new credential.
struct VexarinRefreshed {
    VexarinCredentialPtr credential;
};
// The service refused the refresh token: the session is over.
struct VexarinRefreshRejected {
    VexarinApiException error;
};
// Try again later and keep the credential.
struct VexarinRefreshTransient {
    VexarinApiException error;
};

using VexarinRefreshResult = std::variant<VexarinRefreshed, VexarinRefreshRejected, VexarinRefreshTransient>;

// For the debug log; never shows a token.
QString toString(const VexarinRefreshResult &result);
