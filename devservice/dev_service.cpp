#include "devservice/dev_service.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace devservice {

namespace {

bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string pathOf(const std::string &target)
{
    return target.substr(0, target.find('?'));
}

// The error body the service sends for a request it has no answer for.
std::string notFoundBody(const httplib::Request &request)
{
    std::string path;
    for (char c : request.path) {
        if (c == '"' || c == '\\')
            path += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            path += c;
    }
    return R"({"error":{"code":"not_found","message":"No route for )" + request.method + " " + path + R"(","errors":{}}})";
}

// The record of the request that this server thread is answering.
thread_local size_t t_recordIndex = 0;

// Shuts down every connection this process accepted on the port. The library's workers wait out a
// kept-alive connection's idle time before they end, and it hands no worker's socket out; a shut
// connection ends its wait at once. Only sockets whose own end is the port are ours: a client's own
// end is a port of its own.
void endConnectionsOnPort(int port)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_storage own {};
        socklen_t length = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length) != 0)
            continue;
        int ownPort = -1;
        if (own.ss_family == AF_INET)
            ownPort = ntohs(reinterpret_cast<const sockaddr_in &>(own).sin_port);
        else if (own.ss_family == AF_INET6)
            ownPort = ntohs(reinterpret_cast<const sockaddr_in6 &>(own).sin6_port);
        sockaddr_storage peer {};
        length = sizeof peer;
        if (ownPort == port && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

std::string RecordedRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string &name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) { return sameName(h.first, name); });
}

ScriptedResponse ScriptedResponse::json(int status, std::string body)
{
    ScriptedResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

ScriptedResponse ScriptedResponse::stream(std::vector<Piece> pieces, std::string contentType)
{
    ScriptedResponse r;
    r.streamed = true;
    r.pieces = std::move(pieces);
    r.contentType = std::move(contentType);
    return r;
}

std::string sseEvent(const std::string &event, const std::string &data)
{
    std::string out = "event: " + event + "\n";
    // CR, LF and CR LF each end a line on the wire: every line of the data gets its own data line.
    size_t start = 0;
    while (true) {
        const size_t end = data.find_first_of("\r\n", start);
        out += "data: " + data.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos)
            break;
        start = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out + "\n";
}

std::string randomHex(size_t bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned value = random() & 0xFF;
        out += digits[value >> 4];
        out += digits[value & 0xF];
    }
    return out;
}

DevService::DevService()
    : m_server(std::make_unique<httplib::Server>())
{
    // Idle connections are kept as long as common servers keep them, longer than the program keeps its own
    // (3 seconds), so that the program, not the server, lets them go: a request written as the
    // server closes its connection is lost. Stopping does not wait for them (endConnectionsOnPort).
    m_server->set_keep_alive_timeout(5);
    // The library's own options share the port (SO_REUSEPORT): a second stand-in would listen
    // beside the first and take some of its program's requests. Only a socket of an earlier run
    // that is still closing may be bound over.
    m_server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A server sends no body with these, whatever a route or a script set: a client reads none, and the bytes would
    // be taken for the head of the next answer on the connection, failing a request that rides it.
    m_server->set_post_routing_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.status < 200 || response.status == 204 || response.status == 304)
            response.body.clear();
    });
    m_server->set_error_handler([](const httplib::Request &request, httplib::Response &response) {
        if (response.status == 404 && response.body.empty())
            response.set_content(notFoundBody(request), "application/json");
    });
}

size_t DevService::record(const httplib::Request &request, std::optional<ScriptedResponse> &scripted)
{
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    record.target = request.target;
    for (const auto &[name, value] : request.headers) {
        // The server library files the peer's addresses among the headers; they never were any.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        record.headers.emplace_back(name, value);
    }
    record.body = request.body;
    for (const auto &[name, file] : request.files)
        record.files.push_back({file.name, file.filename, file.content_type, file.content});
    size_t index = 0;
    {
        std::lock_guard lock(m_mutex);
        index = m_requests.size();
        m_requests.push_back(std::move(record));
        // Taken with the record: a test that saw this request arrive may send the next one for the
        // route, which must not take this one's answer.
        const auto it = m_scripted.find({request.method, pathOf(request.path)});
        if (it != m_scripted.end() && !it->second.empty()) {
            scripted = std::move(it->second.front());
            it->second.pop_front();
        }
    }
    log(request.method + " " + request.target);
    return index;
}

DevService::Handler DevService::wrap(Handler handler)
{
    // Handlers, unlike a pre-routing hook, see the body: record and answer from the script here.
    return [this, handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
        std::optional<ScriptedResponse> scripted;
        const size_t index = record(request, scripted);
        t_recordIndex = index;
        if (scripted) {
            answerScripted(response, std::move(*scripted), index);
            return;
        }
        if (handler) {
            handler(request, response);
        } else {
            response.status = 404;
            response.set_content(notFoundBody(request), "application/json");
        }
    };
}

void DevService::add(const std::string &method, const std::string &pattern, Handler handler)
{
    if (method == "GET")
        m_server->Get(pattern, std::move(handler));
    else if (method == "POST")
        m_server->Post(pattern, std::move(handler));
    else if (method == "PUT")
        m_server->Put(pattern, std::move(handler));
    else if (method == "PATCH")
        m_server->Patch(pattern, std::move(handler));
    else if (method == "DELETE")
        m_server->Delete(pattern, std::move(handler));
}

DevService::~DevService()
{
    stop();
}

void DevService::route(const std::string &method, const std::string &pattern, Handler handler)
{
    add(method, pattern, wrap(std::move(handler)));
}

bool DevService::start(const std::string &host, int port)
{
    // Last, so that they only catch what no route matched: scripted answers and the 404.
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        add(method, ".*", wrap(nullptr));
    errno = 0;
    if (port == 0)
        m_port = m_server->bind_to_any_port(host);
    else
        m_port = m_server->bind_to_port(host, port) ? port : -1;
    if (m_port <= 0) {
        // The library's last call was the bind that failed (closing the socket after it keeps errno).
        m_portInUse = errno == EADDRINUSE;
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the server runs would be lost and leave the thread listening for ever.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevService::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    m_released.notify_all();
    m_server->stop();
    if (m_thread.joinable()) {
        endConnectionsOnPort(m_port);
        m_thread.join();
    }
}

std::string DevService::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void DevService::queue(const std::string &method, const std::string &path, ScriptedResponse response)
{
    std::lock_guard lock(m_mutex);
    m_scripted[{method, path}].push_back(std::move(response));
}

void DevService::release(AnswerHold &hold)
{
    {
        std::lock_guard lock(m_mutex);
        hold.m_released = true;
    }
    m_released.notify_all();
}

std::vector<RecordedRequest> DevService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t DevService::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void DevService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void DevService::setLog(Log log)
{
    std::lock_guard lock(m_mutex);
    m_log = std::move(log);
}

void DevService::log(const std::string &line) const
{
    Log log;
    {
        std::lock_guard lock(m_mutex);
        log = m_log;
    }
    if (log)
        log(line);
}

std::string DevService::issueAccessToken(const std::string &account, std::chrono::seconds lifetime, std::string token)
{
    if (token.empty())
        token = randomHex(16);
    std::lock_guard lock(m_mutex);
    m_accessTokens[token] = {account, std::chrono::steady_clock::now() + lifetime};
    return token;
}

std::string DevService::accountOf(const httplib::Request &request) const
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0)
        return {};
    std::lock_guard lock(m_mutex);
    const auto it = m_accessTokens.find(header.substr(prefix.size()));
    if (it == m_accessTokens.end() || std::chrono::steady_clock::now() >= it->second.expires)
        return {};
    return it->second.account;
}

void DevService::setProfileLookup(std::function<std::optional<AccountProfile>(const std::string &)> lookup)
{
    m_profileLookup = std::move(lookup);
}

std::optional<AccountProfile> DevService::profileOf(const std::string &account) const
{
    if (account.empty() || !m_profileLookup)
        return std::nullopt;
    return m_profileLookup(account);
}

void DevService::revokeAccessToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    m_accessTokens.erase(token);
}

void DevService::revokeAccessTokensOf(const std::string &account)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_accessTokens, [&account](const auto &entry) { return entry.second.account == account; });
}

void DevService::expireAccessToken(const std::string &token)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_accessTokens.find(token); it != m_accessTokens.end())
        it->second.expires = std::chrono::steady_clock::now();
}

bool DevService::pause(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
        return !m_stopping;
    std::unique_lock lock(m_mutex);
    return !m_stopped.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

bool DevService::awaitRelease(const AnswerHold &hold)
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [&] { return m_stopping || hold.m_released; });
    return !m_stopping;
}

void DevService::markClientGone(size_t recordIndex)
{
    std::lock_guard lock(m_mutex);
    if (recordIndex < m_requests.size())
        m_requests[recordIndex].clientWentAway = true;
}

void DevService::answerScripted(httplib::Response &response, ScriptedResponse scripted, size_t recordIndex)
{
    if (!pause(scripted.delay) || (scripted.hold && !awaitRelease(*scripted.hold)))
        return;
    respond(response, std::move(scripted), recordIndex);
}

void DevService::respond(httplib::Response &response, ScriptedResponse scripted)
{
    respond(response, std::move(scripted), t_recordIndex);
}

void DevService::respond(httplib::Response &response, ScriptedResponse scripted, size_t recordIndex)
{
    response.status = scripted.status;
    for (const auto &[name, value] : scripted.headers)
        response.set_header(name, value);
    if (!scripted.streamed) {
        response.set_content(scripted.body, scripted.contentType);
        return;
    }
    auto pieces = std::make_shared<std::vector<Piece>>(std::move(scripted.pieces));
    const bool cutShort = scripted.cutShort;
    const bool events = scripted.contentType == "text/event-stream";
    response.set_chunked_content_provider(
        scripted.contentType, [this, pieces, recordIndex, cutShort, events, gone = std::move(scripted.onReaderGone)](
                                  size_t, httplib::DataSink &sink) {
            constexpr std::chrono::milliseconds probeWait(3);
            for (size_t i = 0; i < pieces->size(); ++i) {
                const Piece &piece = (*pieces)[i];
                // After a noticeable pause the reader may have left: the first write to a closed
                // connection still succeeds, so where the count of sent pieces matters a keep-alive
                // comment goes first, and the piece counts as sent only when the connection took it
                // after that.
                const bool probe = gone && events && piece.pause >= 10 * probeWait;
                if (!pause(probe ? piece.pause - probeWait : piece.pause) || (piece.hold && !awaitRelease(*piece.hold)))
                    return false;
                bool written = sink.is_writable();
                if (written && probe)
                    written = sink.write(":\n", 2) && pause(probeWait);
                if (written)
                    written = sink.write(piece.data.data(), piece.data.size());
                if (!written) {
                    markClientGone(recordIndex);
                    if (gone && !m_stopping)
                        gone(i);
                    return false;
                }
            }
            if (cutShort)
                return false;
            sink.done();
            return true;
        });
}

} // namespace devservice
