#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devservice {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart body as it arrived.
struct RecordedFile {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

// Who an account is, as the account routes know it.
struct AccountProfile {
    std::string name;
    std::string email;
};

// A request as it arrived, kept in arrival order.
struct RecordedRequest {
    std::string method;
    std::string path;   // decoded, without the query
    std::string target; // as on the wire: encoded path and query
    Headers headers;    // names as sent (order of a name's values kept; names sorted)
    std::string body;
    std::vector<RecordedFile> files;
    bool clientWentAway = false; // a streamed answer whose reader left before its end

    std::string header(const std::string &name) const; // case-insensitive; empty when absent
    bool hasHeader(const std::string &name) const;
};

// Keeps the scripted answers (or pieces) that carry it from being sent until DevService::release(): the
// test, not the clock, decides what happens before them. For one service only; open for good once released.
class AnswerHold {
    friend class DevService;
    bool m_released = false; // under the service's lock
};

// One piece of a streamed body, written after a pause.
struct Piece {
    std::string data;
    std::chrono::milliseconds pause {0};
    // When set, the piece waits after its pause until the hold is released (or the service stops): the
    // stream stalls there, what came before it already sent.
    std::shared_ptr<AnswerHold> hold;
};

// What a scripted route answers once.
struct ScriptedResponse {
    int status = 200;
    Headers headers;
    std::string contentType = "application/json";
    std::string body;
    std::chrono::milliseconds delay {0}; // before the head is sent
    // When set, the answer waits after its delay until the hold is released (or the service stops).
    std::shared_ptr<AnswerHold> hold;
    bool streamed = false;               // when set, `pieces` are written one by one (chunked)
    std::vector<Piece> pieces;
    bool cutShort = false;               // a streamed body stops after its pieces, as a dropped connection does
    // Called on the server's thread when the reader of a streamed body left, with the number of
    // pieces it was sent; the caller's state lock is not held.
    std::function<void(size_t sent)> onReaderGone;

    static ScriptedResponse json(int status, std::string body);
    // A body of server-sent events written piece by piece.
    static ScriptedResponse stream(std::vector<Piece> pieces, std::string contentType = "text/event-stream");
};

// One server-sent event in its wire form.
std::string sseEvent(const std::string &event, const std::string &data);

// `bytes` random bytes in lower-case hex.
std::string randomHex(size_t bytes);

// The local stand-in of the service: an HTTP server on loopback, on its own threads, with routes
// that later areas add and responses that tests script per route. Every request is recorded.
class DevService {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
    using Log = std::function<void(const std::string &)>;

    DevService();
    ~DevService();
    DevService(const DevService &) = delete;
    DevService &operator=(const DevService &) = delete;

    // Registers a route (a regular expression over the decoded path); before start only.
    void route(const std::string &method, const std::string &pattern, Handler handler);

    // Listens on the host and port (0: a free one) and serves on its own thread. The port is its
    // alone: no other socket listens on it beside this one. Returns false when it cannot listen;
    // portInUse() then says whether that was because another socket holds the port.
    bool start(const std::string &host = "127.0.0.1", int port = 0);
    bool portInUse() const { return m_portInUse; }
    // Stops serving; streams in progress end. Safe to call twice.
    void stop();

    int port() const { return m_port; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>"

    // Answers the request a route handler is answering with this response: a streamed one is written
    // after the handler returns, outside the state lock, and a reader that leaves is recorded.
    void respond(httplib::Response &response, ScriptedResponse scripted);

    // Answers the next request for method and path (exact, without query) with this response,
    // before any route; several queued for one route are used in order.
    void queue(const std::string &method, const std::string &path, ScriptedResponse response);
    // Lets the answers waiting on the hold go, and those that reach it later.
    void release(AnswerHold &hold);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    void clearRequests();

    // Where the service writes what it would otherwise mail or show (codes, links, each request).
    void setLog(Log log);
    void log(const std::string &line) const;

    // State shared by routes runs under this lock.
    std::mutex &stateMutex() { return m_stateMutex; }

    // Access tokens. The service takes only bearer tokens it issued, until they run out or are
    // revoked: the account routes issue them at each sign-in and refresh, and tests may issue their
    // own. `token` chooses the text (random when empty); a lifetime of 0 gives one that has run out.
    std::string issueAccessToken(const std::string &account, std::chrono::seconds lifetime, std::string token = {});
    // The account whose live access token the request carries as its bearer; empty when none.
    std::string accountOf(const httplib::Request &request) const;
    void revokeAccessToken(const std::string &token);
    // Who an account is, for routes that answer about the signed-in user: the account routes set
    // the lookup (call before start); none for an account they do not know, or without them.
    // Call under the state lock, which guards what the lookup reads.
    void setProfileLookup(std::function<std::optional<AccountProfile>(const std::string &account)> lookup);
    std::optional<AccountProfile> profileOf(const std::string &account) const;
    void revokeAccessTokensOf(const std::string &account);
    // Lets the token run out now, as if its lifetime had passed.
    void expireAccessToken(const std::string &token);

private:
    void add(const std::string &method, const std::string &pattern, Handler handler);
    Handler wrap(Handler handler);
    // Records the request and takes the answer scripted for it, if any.
    size_t record(const httplib::Request &request, std::optional<ScriptedResponse> &scripted);
    void answerScripted(httplib::Response &response, ScriptedResponse scripted, size_t recordIndex);
    // Sleeps unless the service stops meanwhile; false when it stops.
    bool pause(std::chrono::milliseconds duration);
    // Waits for the hold's release; false when the service stops first.
    bool awaitRelease(const AnswerHold &hold);
    void markClientGone(size_t recordIndex);
    void respond(httplib::Response &response, ScriptedResponse scripted, size_t recordIndex);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_portInUse = false;
    std::atomic<bool> m_stopping {false};

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::condition_variable m_released; // a hold released, or the service stopping
    std::map<std::pair<std::string, std::string>, std::deque<ScriptedResponse>> m_scripted;
    std::vector<RecordedRequest> m_requests;
    Log m_log;
    struct AccessToken {
        std::string account;
        std::chrono::steady_clock::time_point expires;
    };
    std::map<std::string, AccessToken> m_accessTokens;

    std::mutex m_stateMutex;
    std::function<std::optional<AccountProfile>(const std::string &)> m_profileLookup;
};

} // namespace devservice
