#pragma once

#include "devservice/dev_service.h"

#include <memory>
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
    int verifyTokenSeconds = 900; // how long a verification by code may take
    int resetTokenSeconds = 3600; // how long a mailed reset or set-password link works
    // A deletion is confirmed through a mailed link (answered "sent") instead of done at once.
    bool deletionByLink = false;
    std::vector<AccountSeed> accounts;
};

// What tests do to the account routes beyond queuing answers. Safe from any thread.
class AccountControl {
public:
    virtual ~AccountControl() = default;
    // Signs the account in as a social sign-in would (the stand-in cannot check a provider's token):
    // the "data" of a signed-in answer as JSON (token, refresh_token, expires_in, user), or "{}"
    // when there is no such account.
    virtual std::string signInWithoutPassword(const std::string &email) = 0;
    // Lets every verify token and reset token issued so far run out.
    virtual void expireTokens() = 0;
    virtual bool hasAccount(const std::string &email) = 0;
    // The account has to accept changed terms: its next sign-in asks for them, and the continue
    // token given here (empty when there is no such account) accepts them.
    virtual std::string changeTerms(const std::string &email) = 0;
    // The service stops knowing the account's sessions: its access and refresh tokens are refused
    // from now on, as after a sign-out everywhere. False when there is no such account.
    virtual bool endSessions(const std::string &email) = 0;
};

// The account endpoints under /api/vexarin/auth, with accounts in memory. Codes and links that the
// service would mail are written to the service's log (a person running it follows them from
// there); passwords never are. An account without a password (made with Google or Apple) is
// answered "passwordless" at sign-in.
std::shared_ptr<AccountControl> installAccountRoutes(DevService &service, AccountConfig config);

// Stand-in only: POST /api/dev/terms-changed {"email", "path"?} makes the account accept changed
// terms and answers the next GET of the path (by default /api/assistant/me) with the service's
// terms refusal (409 "terms_required" with a continue token; the terms address is the configuration's), as a request of the signed-in program
// meets it. POST /api/dev/sessions-ended {"email"} ends the account's sessions (endSessions). Call
// before start.
void installAccountControlRoute(DevService &service, std::shared_ptr<AccountControl> control);

} // namespace devservice
