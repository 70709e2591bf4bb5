#include "devservice/account_routes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>

namespace devservice {

namespace {

using Json = nlohmann::ordered_json;

const std::string base = "/api/vexarin/auth/";

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point never = Clock::time_point::max();

struct Account {
    std::string id;
    std::string email;
    std::string name;
    std::string password; // empty: the account has none yet
    bool verified = true;
    bool termsAccepted = true;
    bool twoFactor = false;
    std::set<std::string> recoveryCodes;
};

struct Challenge {
    std::string email;
    std::string code;
    int attemptsLeft = 5;
    Clock::time_point expiresAt = never;
    bool spent = false; // out of attempts: only a new code helps
};

// A mailed link that sets a password (reset or first password).
struct ResetLink {
    std::string email;
    Clock::time_point expiresAt = never;
};

struct State {
    DevService *service = nullptr; // issues and checks the access tokens
    AccountConfig config;
    std::map<std::string, Account> accounts; // by e-mail
    std::map<std::string, Challenge> challenges;
    std::map<std::string, Challenge> verifications; // by verify token
    std::map<std::string, std::string> linkTokens;  // verification link token to e-mail
    std::map<std::string, std::string> continues;   // terms step
    std::map<std::string, ResetLink> resets;        // by reset token
    std::map<std::string, std::string> deletions;   // deletion link token to e-mail
    std::map<std::string, std::string> refresh;     // refresh token to e-mail
    std::set<std::string> nonces;
    std::mt19937_64 random {std::random_device {}()};
    int nextId = 1;

    std::string token()
    {
        static const char digits[] = "0123456789abcdef";
        std::string t;
        for (int i = 0; i < 32; ++i)
            t += digits[random() % 16];
        return t;
    }
    std::string code()
    {
        return std::to_string(100000 + random() % 900000);
    }
    Clock::time_point in(int seconds) const { return Clock::now() + std::chrono::seconds(seconds); }
};

void reply(httplib::Response &res, int status, const std::string &word, Json data = Json::object(),
           const std::string &message = {}, Json errors = nullptr)
{
    Json body = Json::object();
    body["status"] = word;
    if (!message.empty())
        body["message"] = message;
    body["data"] = std::move(data);
    if (!errors.is_null())
        body["errors"] = std::move(errors);
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

Json bodyOf(const httplib::Request &req)
{
    Json j = Json::parse(req.body, nullptr, false);
    return j.is_object() ? j : Json::object();
}

std::string text(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(std::string s)
{
    const auto start = s.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(start, end - start + 1);
}

std::string lower(std::string s)
{
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Json fieldError(const char *field, const std::string &text)
{
    Json errors = Json::object();
    errors[field] = Json::array({text});
    return errors;
}

// The account of the bearer token, or none (then a 401 has been answered).
Account *authorised(State &state, const httplib::Request &req, httplib::Response &res)
{
    const auto account = state.accounts.find(state.service->accountOf(req));
    if (account != state.accounts.end())
        return &account->second;
    reply(res, 401, "unauthenticated", Json::object(), "Sign in first.");
    return nullptr;
}

void forgetTokensOf(State &state, const std::string &email)
{
    state.service->revokeAccessTokensOf(email);
    std::erase_if(state.refresh, [&email](const auto &entry) { return entry.second == email; });
}

Json userOf(const Account &account)
{
    return {{"id", std::stoi(account.id)},
            {"name", account.name},
            {"email", account.email},
            {"has_password", !account.password.empty()}};
}

void signedIn(State &state, const Account &account, httplib::Response &res)
{
    const std::string accessToken =
        state.service->issueAccessToken(account.email, std::chrono::seconds(state.config.accessTokenSeconds));
    const std::string refreshToken = state.token();
    state.refresh[refreshToken] = account.email;
    reply(res, 200, "ok",
          {{"token", accessToken},
           {"refresh_token", refreshToken},
           {"expires_in", state.config.accessTokenSeconds},
           {"user", userOf(account)}});
}

void mailVerification(State &state, const DevService &service, const Account &account, httplib::Response &res)
{
    if (state.config.verification == "code") {
        const std::string verifyToken = state.token();
        Challenge challenge {account.email, state.code(), state.config.codeAttempts,
                             state.in(state.config.verifyTokenSeconds)};
        service.log("mail to " + account.email + ": your verification code is " + challenge.code);
        state.verifications[verifyToken] = challenge;
        reply(res, 200, "verify_email",
              {{"email", account.email},
               {"verification", "code"},
               {"verify_token", verifyToken},
               {"expires_in", state.config.verifyTokenSeconds}});
        return;
    }
    const std::string linkToken = state.token();
    state.linkTokens[linkToken] = account.email;
    service.log("mail to " + account.email + ": confirm your address at " + service.baseUrl() + base
                + "verify-email/confirm?token=" + linkToken);
    reply(res, 200, "verify_email", {{"email", account.email}, {"verification", "link"}});
}

// The steps after a proven identity, in order: address, second factor, terms.
void continueSignIn(State &state, const DevService &service, Account &account, httplib::Response &res,
                    bool secondFactorDone = false)
{
    if (!account.verified) {
        mailVerification(state, service, account, res);
        return;
    }
    if (account.twoFactor && !secondFactorDone) {
        const std::string challengeToken = state.token();
        Challenge challenge {account.email, state.code(), state.config.codeAttempts};
        service.log("mail to " + account.email + ": your sign-in code is " + challenge.code);
        state.challenges[challengeToken] = challenge;
        reply(res, 200, "two_factor_required",
              {{"challenge_token", challengeToken},
               {"channels", Json::array({"email"})},
               {"destination", account.email},
               {"can_resend", true}});
        return;
    }
    if (!account.termsAccepted) {
        const std::string continueToken = state.token();
        state.continues[continueToken] = account.email;
        reply(res, 200, "terms_required",
              {{"continue_token", continueToken},
               {"product", {{"name", state.config.productName}}},
               {"terms_url", state.config.termsUrl},
               {"privacy_url", state.config.privacyUrl}});
        return;
    }
    signedIn(state, account, res);
}

// A code check with a limited number of attempts; false when it has answered a failure.
bool checkCode(std::map<std::string, Challenge> &challenges, std::map<std::string, Challenge>::iterator it,
               const std::string &code, httplib::Response &res)
{
    if (code == it->second.code)
        return true;
    if (--it->second.attemptsLeft <= 0) {
        challenges.erase(it);
        reply(res, 429, "throttled", {{"retry_after", 60}}, "Too many wrong codes.");
        return false;
    }
    reply(res, 422, "invalid_code", {{"attempts_left", it->second.attemptsLeft}}, "The code is not right.");
    return false;
}

// The check of an e-mail verification code: a code out of attempts stays refused, as expired,
// until a new one is sent; the verify token itself lives on.
bool checkVerificationCode(Challenge &challenge, const std::string &code, httplib::Response &res)
{
    if (challenge.spent) {
        reply(res, 422, "code_expired", Json::object(), "Ask for a new code.");
        return false;
    }
    if (code == challenge.code)
        return true;
    challenge.attemptsLeft = std::max(0, challenge.attemptsLeft - 1);
    challenge.spent = challenge.attemptsLeft == 0;
    reply(res, 422, "invalid_code", {{"attempts_left", challenge.attemptsLeft}}, "The code is not right.");
    return false;
}

std::string percentEncoded(const std::string &value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Mails a link of the program's own scheme that opens its password reset with token and address.
void mailResetLink(State &state, const DevService &service, const std::string &email, const std::string &why)
{
    const std::string resetToken = state.token();
    state.resets[resetToken] = ResetLink {email, state.in(state.config.resetTokenSeconds)};
    service.log("mail to " + email + ": " + why + " with vexarin-ai://reset?token=" + resetToken
                + "&email=" + percentEncoded(email) + " (reset code " + resetToken + ")");
}

using Route = std::function<void(State &, const httplib::Request &, httplib::Response &)>;

// A new password must match its confirmation and be long enough; otherwise the refusal is written.
bool acceptsNewPassword(const State &s, const Json &body, httplib::Response &res)
{
    const std::string password = text(body, "password");
    if (password != text(body, "password_confirmation")) {
        reply(res, 422, "validation", Json::object(), "Check the form.",
              fieldError("password", "The passwords do not match."));
        return false;
    }
    if (static_cast<int>(password.size()) < s.config.passwordMinLength) {
        reply(res, 422, "weak_password", Json::object(), "The password is too short.",
              fieldError("password", "The password is too short."));
        return false;
    }
    return true;
}

class Control : public AccountControl {
public:
    Control(DevService &service, std::shared_ptr<State> state) : m_service(service), m_state(std::move(state)) {}

    std::string signInWithoutPassword(const std::string &email) override
    {
        std::lock_guard lock(m_service.stateMutex());
        const auto it = m_state->accounts.find(lower(email));
        if (it == m_state->accounts.end())
            return "{}";
        httplib::Response res;
        signedIn(*m_state, it->second, res);
        return Json::parse(res.body)["data"].dump();
    }

    void expireTokens() override
    {
        std::lock_guard lock(m_service.stateMutex());
        const auto past = Clock::now() - std::chrono::seconds(1);
        for (auto &[token, challenge] : m_state->verifications)
            challenge.expiresAt = past;
        for (auto &[token, link] : m_state->resets)
            link.expiresAt = past;
    }

    bool hasAccount(const std::string &email) override
    {
        std::lock_guard lock(m_service.stateMutex());
        return m_state->accounts.count(lower(email)) > 0;
    }

    std::string changeTerms(const std::string &email) override
    {
        std::lock_guard lock(m_service.stateMutex());
        const auto it = m_state->accounts.find(lower(email));
        if (it == m_state->accounts.end())
            return {};
        it->second.termsAccepted = false;
        const std::string continueToken = m_state->token();
        m_state->continues[continueToken] = it->second.email;
        return continueToken;
    }

    bool endSessions(const std::string &email) override
    {
        std::lock_guard lock(m_service.stateMutex());
        const auto it = m_state->accounts.find(lower(email));
        if (it == m_state->accounts.end())
            return false;
        forgetTokensOf(*m_state, it->second.email);
        return true;
    }

private:
    DevService &m_service;
    std::shared_ptr<State> m_state;
};

} // namespace

std::shared_ptr<AccountControl> installAccountRoutes(DevService &service, AccountConfig config)
{
    auto state = std::make_shared<State>();
    state->service = &service;
    state->config = std::move(config);
    for (const auto &seed : state->config.accounts) {
        Account account;
        account.id = std::to_string(state->nextId++);
        account.email = lower(seed.email);
        account.name = seed.name;
        account.password = seed.password;
        account.verified = seed.verified;
        account.termsAccepted = seed.termsAccepted;
        account.twoFactor = seed.twoFactor;
        account.recoveryCodes.insert(seed.recoveryCodes.begin(), seed.recoveryCodes.end());
        state->accounts[account.email] = account;
    }
    service.setProfileLookup([state](const std::string &email) -> std::optional<AccountProfile> {
        const auto it = state->accounts.find(lower(email));
        if (it == state->accounts.end())
            return std::nullopt;
        return AccountProfile {it->second.name, it->second.email};
    });
    DevService *svc = &service;
    auto add = [&service, state](const std::string &method, const std::string &path, Route route) {
        service.route(method, base + path, [&service, state, route](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(service.stateMutex());
            route(*state, req, res);
        });
    };

    add("GET", "config", [](State &s, const httplib::Request &, httplib::Response &res) {
        const auto &c = s.config;
        Json data = {{"product", {{"name", c.productName}}},
                     {"registration", c.registration},
                     {"providers", {{"google", {{"enabled", c.googleEnabled}}}, {"apple", false}}},
                     {"terms_url", c.termsUrl},
                     {"privacy_url", c.privacyUrl},
                     {"password_min_length", c.passwordMinLength}};
        res.set_content(Json {{"data", data}}.dump(), "application/json");
    });

    add("POST", "login", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const Json body = bodyOf(req);
        const std::string email = lower(trimmed(text(body, "email")));
        const auto it = s.accounts.find(email);
        if (it != s.accounts.end() && it->second.password.empty()) {
            // Made with Google or Apple: no password can be right.
            reply(res, 200, "passwordless", {{"email", it->second.email}},
                  "This account signs in with Google or Apple.");
            return;
        }
        if (it == s.accounts.end() || it->second.password != text(body, "password")) {
            reply(res, 401, "invalid_credentials", Json::object(), "The e-mail address or the password is wrong.");
            return;
        }
        continueSignIn(s, *svc, it->second, res);
    });

    add("POST", "register", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        if (s.config.registration == "invite_only") {
            reply(res, 403, "invite_only", Json::object(), "Registration needs an invitation.");
            return;
        }
        if (s.config.registration != "open") {
            reply(res, 403, "unavailable", Json::object(), "Registration is closed.");
            return;
        }
        const Json body = bodyOf(req);
        const std::string email = lower(trimmed(text(body, "email")));
        const std::string name = trimmed(text(body, "name"));
        const std::string password = text(body, "password");
        Json errors = Json::object();
        if (name.empty())
            errors["name"] = Json::array({"The name is required."});
        if (email.find('@') == std::string::npos)
            errors["email"] = Json::array({"The e-mail address is not valid."});
        if (password != text(body, "password_confirmation"))
            errors["password"] = Json::array({"The passwords do not match."});
        if (!body.value("accept_terms", false))
            errors["accept_terms"] = Json::array({"The terms must be accepted."});
        if (!errors.empty()) {
            reply(res, 422, "validation", Json::object(), "Check the form.", errors);
            return;
        }
        if (static_cast<int>(password.size()) < s.config.passwordMinLength) {
            reply(res, 422, "weak_password", Json::object(), "The password is too short.",
                  fieldError("password", "The password is too short."));
            return;
        }
        if (s.accounts.count(email)) {
            reply(res, 409, "exists", Json::object(), "An account with this address exists.",
                  fieldError("email", "An account with this address exists."));
            return;
        }
        Account account;
        account.id = std::to_string(s.nextId++);
        account.email = email;
        account.name = name;
        account.password = password;
        account.verified = false;
        account.termsAccepted = true;
        auto &stored = s.accounts[email] = account;
        continueSignIn(s, *svc, stored, res);
    });

    add("POST", "two-factor", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const Json body = bodyOf(req);
        const auto it = s.challenges.find(text(body, "challenge_token"));
        if (it == s.challenges.end()) {
            reply(res, 410, "expired", Json::object(), "The sign-in has expired; start again.");
            return;
        }
        const auto account = s.accounts.find(it->second.email);
        if (account == s.accounts.end()) {
            s.challenges.erase(it);
            reply(res, 410, "expired");
            return;
        }
        if (body.value("resend", false)) {
            it->second.code = s.code();
            svc->log("mail to " + account->second.email + ": your sign-in code is " + it->second.code);
            reply(res, 200, "sent", {{"challenge_token", it->first}});
            return;
        }
        const std::string recovery = trimmed(text(body, "recovery_code"));
        if (!recovery.empty()) {
            if (!account->second.recoveryCodes.erase(recovery)) {
                reply(res, 422, "invalid_code", Json::object(), "The recovery code is not right.");
                return;
            }
        } else if (!checkCode(s.challenges, it, text(body, "code"), res)) {
            return;
        }
        s.challenges.erase(it);
        continueSignIn(s, *svc, account->second, res, true);
    });

    add("POST", "accept-terms", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.continues.find(text(bodyOf(req), "continue_token"));
        const auto account = it == s.continues.end() ? s.accounts.end() : s.accounts.find(it->second);
        if (account == s.accounts.end()) {
            reply(res, 410, "expired", Json::object(), "The sign-in has expired; start again.");
            return;
        }
        s.continues.erase(it);
        account->second.termsAccepted = true;
        continueSignIn(s, *svc, account->second, res, true);
    });

    add("POST", "verify-email/code", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const Json body = bodyOf(req);
        const auto it = s.verifications.find(text(body, "verify_token"));
        const auto account = it == s.verifications.end() ? s.accounts.end() : s.accounts.find(it->second.email);
        if (account == s.accounts.end() || Clock::now() >= it->second.expiresAt) {
            reply(res, 410, "expired", Json::object(), "The code has expired.");
            return;
        }
        if (account->second.verified) {
            s.verifications.erase(it);
            reply(res, 200, "already_verified", Json::object(), "The address is confirmed already.");
            return;
        }
        if (!checkVerificationCode(it->second, text(body, "code"), res))
            return;
        s.verifications.erase(it);
        account->second.verified = true;
        continueSignIn(s, *svc, account->second, res);
    });

    add("POST", "verify-email/send", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.verifications.find(text(bodyOf(req), "verify_token"));
        if (it == s.verifications.end() || Clock::now() >= it->second.expiresAt) {
            reply(res, 410, "expired", Json::object(), "The code has expired.");
            return;
        }
        const auto account = s.accounts.find(it->second.email);
        if (account != s.accounts.end() && account->second.verified) {
            s.verifications.erase(it);
            reply(res, 200, "already_verified", Json::object(), "The address is confirmed already.");
            return;
        }
        it->second.code = s.code();
        it->second.attemptsLeft = s.config.codeAttempts;
        it->second.spent = false;
        svc->log("mail to " + it->second.email + ": your verification code is " + it->second.code);
        reply(res, 200, "sent");
    });

    add("GET", "verify-email/confirm", [](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.linkTokens.find(req.get_param_value("token"));
        const auto account = it == s.linkTokens.end() ? s.accounts.end() : s.accounts.find(it->second);
        if (account == s.accounts.end()) {
            res.status = 410;
            res.set_content("This link has expired.", "text/plain");
            return;
        }
        account->second.verified = true;
        s.linkTokens.erase(it);
        res.set_content("Your address is confirmed. You can sign in now.", "text/plain");
    });

    // These two answer alike whether or not the address has an account, so nobody can probe.
    add("POST", "resend-verification", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.accounts.find(lower(trimmed(text(bodyOf(req), "email"))));
        if (it != s.accounts.end() && !it->second.verified) {
            const std::string linkToken = s.token();
            s.linkTokens[linkToken] = it->second.email;
            svc->log("mail to " + it->second.email + ": confirm your address at " + svc->baseUrl() + base
                     + "verify-email/confirm?token=" + linkToken);
        }
        reply(res, 200, "sent");
    });

    add("POST", "forgot", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.accounts.find(lower(trimmed(text(bodyOf(req), "email"))));
        if (it != s.accounts.end())
            mailResetLink(s, *svc, it->second.email,
                          it->second.password.empty() ? "set your password" : "reset your password");
        reply(res, 200, "sent");
    });

    add("POST", "reset", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        const Json body = bodyOf(req);
        const auto it = s.resets.find(trimmed(text(body, "token")));
        const std::string email = lower(trimmed(text(body, "email")));
        const bool usable = it != s.resets.end() && it->second.email == email && Clock::now() < it->second.expiresAt;
        const auto account = usable ? s.accounts.find(email) : s.accounts.end();
        if (account == s.accounts.end()) {
            reply(res, 410, "token_invalid", Json::object(), "The reset link has expired.");
            return;
        }
        const std::string password = text(body, "password");
        if (!acceptsNewPassword(s, body, res))
            return;
        s.resets.erase(it);
        account->second.password = password;
        // The mail proved the address.
        account->second.verified = true;
        forgetTokensOf(s, email);
        continueSignIn(s, *svc, account->second, res);
    });

    add("POST", "password", [](State &s, const httplib::Request &req, httplib::Response &res) {
        Account *account = authorised(s, req, res);
        if (!account)
            return;
        const Json body = bodyOf(req);
        if (!account->password.empty() && text(body, "current_password") != account->password) {
            reply(res, 422, "validation", Json::object(), "The current password is wrong.",
                  fieldError("current_password", "The current password is wrong."));
            return;
        }
        const std::string password = text(body, "password");
        if (!acceptsNewPassword(s, body, res))
            return;
        account->password = password;
        reply(res, 200, "ok", {{"user", userOf(*account)}});
    });

    add("POST", "set-password-link", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        Account *account = authorised(s, req, res);
        if (!account)
            return;
        mailResetLink(s, *svc, account->email, "set your password");
        reply(res, 200, "sent");
    });

    add("POST", "delete-account", [svc](State &s, const httplib::Request &req, httplib::Response &res) {
        Account *account = authorised(s, req, res);
        if (!account)
            return;
        const Json body = bodyOf(req);
        if (!body.value("confirm", false)) {
            reply(res, 422, "validation", Json::object(), "Confirm the deletion.",
                  fieldError("confirm", "Confirm the deletion."));
            return;
        }
        if (!account->password.empty() && text(body, "password") != account->password) {
            // Not a 401: that would read as an expired session.
            reply(res, 422, "invalid_credentials", Json::object(), "The password is wrong.",
                  fieldError("password", "The password is wrong."));
            return;
        }
        const std::string email = account->email;
        if (s.config.deletionByLink) {
            const std::string deletionToken = s.token();
            s.deletions[deletionToken] = email;
            svc->log("mail to " + email + ": delete your account at " + svc->baseUrl() + base
                     + "delete-account/confirm?token=" + deletionToken);
            reply(res, 200, "sent");
            return;
        }
        forgetTokensOf(s, email);
        s.accounts.erase(email);
        reply(res, 200, "deleted");
    });

    add("GET", "delete-account/confirm", [](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.deletions.find(req.get_param_value("token"));
        if (it == s.deletions.end()) {
            res.status = 410;
            res.set_content("This link has expired.", "text/plain");
            return;
        }
        const std::string email = it->second;
        s.deletions.erase(it);
        forgetTokensOf(s, email);
        s.accounts.erase(email);
        res.set_content("Your account has been deleted.", "text/plain");
    });

    add("POST", "social/nonce", [](State &s, const httplib::Request &, httplib::Response &res) {
        const std::string nonce = s.token();
        s.nonces.insert(nonce);
        reply(res, 200, "ok", {{"nonce", nonce}});
    });

    // The stand-in cannot check a provider's identity token.
    for (const char *provider : {"social/apple", "social/google"}) {
        add("POST", provider, [](State &, const httplib::Request &, httplib::Response &res) {
            reply(res, 503, "unavailable", Json::object(), "Social sign-in is not available here.");
        });
    }

    add("POST", "refresh", [](State &s, const httplib::Request &req, httplib::Response &res) {
        const auto it = s.refresh.find(text(bodyOf(req), "refresh_token"));
        const auto account = it == s.refresh.end() ? s.accounts.end() : s.accounts.find(it->second);
        if (account == s.accounts.end()) {
            reply(res, 401, "token_invalid", Json::object(), "Sign in again.");
            return;
        }
        // Each refresh token works once.
        s.refresh.erase(it);
        signedIn(s, account->second, res);
    });

    add("POST", "logout", [](State &s, const httplib::Request &req, httplib::Response &res) {
        const std::string header = req.get_header_value("Authorization");
        if (header.rfind("Bearer ", 0) == 0)
            s.service->revokeAccessToken(header.substr(7));
        s.refresh.erase(text(bodyOf(req), "refresh_token"));
        reply(res, 200, "ok");
    });
    return std::make_shared<Control>(service, state);
}

void installAccountControlRoute(DevService &service, std::shared_ptr<AccountControl> control)
{
    DevService *owner = &service;
    service.route("POST", "/api/dev/terms-changed", [owner, control](const httplib::Request &req, httplib::Response &res) {
        const Json body = bodyOf(req);
        const std::string continueToken = control->changeTerms(text(body, "email"));
        if (continueToken.empty()) {
            reply(res, 404, "not_found", Json::object(), "No such account.");
            return;
        }
        std::string path = text(body, "path");
        if (path.empty())
            path = "/api/assistant/me";
        const Json refusal {{"error",
                             {{"code", "terms_required"},
                              {"message", "The terms have changed."},
                              {"continue_token", continueToken}}}};
        owner->queue("GET", path, ScriptedResponse::json(409, refusal.dump()));
        owner->log("terms changed for " + text(body, "email") + ": the next GET " + path + " is refused");
        res.status = 200;
        res.set_content(Json {{"data", {{"queued", path}}}}.dump(), "application/json");
    });
    service.route("POST", "/api/dev/sessions-ended", [owner, control](const httplib::Request &req, httplib::Response &res) {
        const std::string email = text(bodyOf(req), "email");
        if (!control->endSessions(email)) {
            reply(res, 404, "not_found", Json::object(), "No such account.");
            return;
        }
        owner->log("sessions ended for " + email + ": its tokens are refused");
        reply(res, 200, "ok");
    });
}

} // namespace devservice
