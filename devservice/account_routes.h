#pragma once

#include "devservice/dev_service.h"

#include <string>
#include <vector>

namespace devservice {

// An account that exists when the service starts.
struct AccountSeed {
    std::string email;
    std::string password;
    std::string name;
    bool verified = true;
    bool termsAccepted = true;
    bool twoFactor = false;                 // a code is mailed (written to the log) at each sign-in
    std::vector<std::string> recoveryCodes; // each works once
};

struct AccountConfig {
    std::string registration = "open"; // "open", "invite_only" or "closed"
    std::string verification = "code"; // how a new address is verified: "code" or "link"
    std::string productName = "Vexarin";
    bool googleEnabled = false;
    std::string termsUrl = "https://vexarin.example/terms";
    std::string privacyUrl = "https://vexarin.example/privacy";
    int passwordMinLength = 8;
    int accessTokenSeconds = 3600;
    int codeAttempts = 5;
    std::vector<AccountSeed> accounts;
};

// The account endpoints under /api/vexarin/auth, with accounts in memory. Codes and links that the
// service would mail are written to the service's log; passwords never are.
void installAccountRoutes(DevService &service, AccountConfig config);

} // namespace devservice
