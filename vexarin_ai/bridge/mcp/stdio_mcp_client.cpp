#include "vexarin_ai/bridge/mcp/stdio_mcp_client.h"

#include "vexarin_ai/bridge/mcp/mcp_exception.h"
#include "vexarin_ai/bridge/mcp/process_tree.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <stdexcept>

namespace lumaroq {

using namespace std::chrono_literals;

namespace {

const char *const kProtocolVersion = "2025-06-18";
// A server whose cursors never end would otherwise keep the listing going for ever.
constexpr int kMaxToolPages = 1000;
// After a kill the process is gone at once; this only bounds the wait for its exit to be seen.
constexpr std::chrono::milliseconds kReapLimit = 5s;

const QString kStoppedText = QStringLiteral("The MCP server was stopped.");

// Gives whether the process has exited within the limit.
QCoro::Task<bool> waitForExit(QProcess *process, std::chrono::milliseconds limit)
{
    if (process->state() == QProcess::NotRunning)
        co_return true;
    const auto finished = co_await qCoro(process, &QProcess::finished, limit);
    co_return finished.has_value() || process->state() == QProcess::NotRunning;
}

// Ends a process that may still run together with everything it started. The process itself is
// killed only while it has not been reaped: after that its pid may belong to someone else. Its
// group is ended in any case, since a runner that exits may leave its server running.
void killTree(QProcess &process, qint64 pid)
{
    if (process.state() != QProcess::NotRunning)
        killProcessTree(pid);
    else
        killProcessGroup(pid);
}

// Lets go of a process the client no longer speaks to; it is deleted once its exit has been seen,
// or with the application when that comes first.
void retire(std::unique_ptr<QProcess> owned)
{
    QProcess *process = owned.release();
    process->setParent(QCoreApplication::instance());
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

} // namespace

// The completion a request waits for: its answer, its failure or its time-out.
struct StdioMcpClient::PendingRequest {
    bool done = false;
    bool timedOut = false;
    Json result;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void finish()
    {
        if (done)
            return;
        done = true;
        const auto resume = std::exchange(waiter, {});
        if (!resume)
            return;
        // Resumed from the event loop, never from inside a process signal or the client's own
        // destructor: the resumed caller may well drop the client.
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [resume] { resume.resume(); }, Qt::QueuedConnection);
        else
            resume.resume();
    }

    struct Awaiter {
        std::shared_ptr<PendingRequest> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) { pending->waiter = h; }
        void await_resume() const noexcept {}
    };
};

std::unique_ptr<QProcess> startMcpProcess(const QString &executable, const QStringList &arguments,
                                          const ProcessEnvironment &environment, const QString &workingFolder)
{
    auto process = std::make_unique<QProcess>();
    auto variables = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    process->setProcessEnvironment(variables);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    runInOwnProcessGroup(*process);
    process->start(executable, arguments);
    if (!process->waitForStarted())
        throw std::runtime_error(process->errorString().toStdString());
    return process;
}

StdioMcpClient::StdioMcpClient(QString executable, QStringList arguments, ProcessEnvironment environment,
                               StdioMcpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
    , m_environment(std::move(environment))
    , m_options(std::move(options))
{
}

StdioMcpClient::~StdioMcpClient()
{
    // No time to wait for a polite exit here: the tree goes at once, so no server outlives us.
    if (m_process) {
        const qint64 pid = m_processId;
        auto process = forgetProcess();
        process->closeWriteChannel();
        killTree(*process, pid);
        process->waitForFinished(static_cast<int>(kReapLimit.count()));
    }
    failPending(kStoppedText);
}

QCoro::Task<> StdioMcpClient::start()
{
    QPointer<StdioMcpClient> self(this);
    if (!m_pendingStart.isValid() || m_pendingStart.isDone()) {
        if (m_process)
            co_return;
        m_pendingStart = VexarinSharedFuture<void>::start(launch());
    }
    const auto pending = m_pendingStart;
    try {
        co_await pending;
    } catch (...) {
        if (self && m_pendingStart == pending)
            m_pendingStart = {};
        throw;
    }
    if (self && m_pendingStart == pending)
        m_pendingStart = {};
}

QCoro::Task<> StdioMcpClient::launch()
{
    QPointer<StdioMcpClient> self(this);
    std::unique_ptr<QProcess> started;
    try {
        started = m_options.starter(m_executable, m_arguments, m_environment, QString());
    } catch (const std::exception &e) {
        throw McpException(QStringLiteral("Could not start the MCP server: ") + QString::fromUtf8(e.what()));
    }
    if (!started)
        throw McpException(QStringLiteral("Could not start the MCP server: no process was started"));

    QProcess *process = started.get();
    // Read once: a process that has exited reports no id any more, and its group still needs it.
    const qint64 pid = process->processId();
    m_process = std::move(started);
    m_processId = pid;
    m_stdout = {};
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { readOutput(process); });
    // Standard error is drained so that a chatty server never blocks on it; its lines mean nothing
    // to the protocol.
    connect(process, &QProcess::readyReadStandardError, this, [process] { process->readAllStandardError(); });
    connect(process, &QProcess::finished, this,
            [this, process, pid](int exitCode, QProcess::ExitStatus status) {
                // A crash has no exit code of its own; the signal shows as a negative number.
                handleExit(process, pid, status == QProcess::CrashExit ? -exitCode : exitCode);
            });

    try {
        const Json params = {
            {"protocolVersion", kProtocolVersion},
            {"capabilities", Json::object()},
            {"clientInfo", {{"name", json::str(m_options.clientName)}, {"version", json::str(m_options.clientVersion)}}},
        };
        co_await request(QStringLiteral("initialize"), params, m_options.initializeTimeout);
        if (!self)
            throw McpException(kStoppedText);
        write({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    } catch (...) {
        // A server that cannot be initialised is of no use; whatever it started goes with it.
        if (self && m_process.get() == process) {
            auto owned = forgetProcess();
            killTree(*owned, pid);
            retire(std::move(owned));
        }
        throw;
    }
}

QCoro::Task<Json> StdioMcpClient::request(QString method, Json params, std::chrono::milliseconds timeout)
{
    if (!m_process)
        throw McpException(QStringLiteral("The MCP server is not running."));
    QPointer<StdioMcpClient> self(this);
    const qint64 id = m_nextId++;
    auto pending = std::make_shared<PendingRequest>();
    m_pending.insert(id, pending);
    write({{"jsonrpc", "2.0"}, {"id", id}, {"method", json::str(method)}, {"params", std::move(params)}});

    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [pending] {
        if (pending->done)
            return;
        pending->timedOut = true;
        pending->finish();
    });
    timer.start(timeout);
    // A named awaiter: g++ 12 releases a temporary one's members twice.
    PendingRequest::Awaiter answer {pending};
    co_await answer;
    timer.stop();

    if (self)
        m_pending.remove(id);
    if (pending->timedOut) {
        if (self)
            write({{"jsonrpc", "2.0"},
                   {"method", "notifications/cancelled"},
                   {"params", {{"requestId", id}, {"reason", "timeout"}}}});
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
        throw McpException(method + QStringLiteral(" did not answer within ") + QString::number(seconds)
                               + QStringLiteral(" s."),
                           std::nullopt, true);
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
    if (!self)
        throw McpException(kStoppedText);
    co_return std::move(pending->result);
}

QCoro::Task<QList<McpTool>> StdioMcpClient::listTools()
{
    QPointer<StdioMcpClient> self(this);
    co_await start();
    QList<McpTool> tools;
    std::optional<std::string> cursor;
    for (int page = 0;; ++page) {
        if (!self)
            throw McpException(kStoppedText);
        if (page == kMaxToolPages)
            throw McpException(QStringLiteral("tools/list did not end after %1 pages.").arg(kMaxToolPages));
        Json params = Json::object();
        if (cursor)
            params["cursor"] = *cursor;
        const Json result = co_await request(QStringLiteral("tools/list"), std::move(params), m_options.callTimeout);
        if (!result.is_object())
            break;
        const Json &entries = json::member(result, "tools");
        if (entries.is_array()) {
            for (const Json &entry : entries) {
                if (entry.is_object() && json::member(entry, "name").is_string())
                    tools.append(McpTool::fromJson(entry));
            }
        }
        const Json &next = json::member(result, "nextCursor");
        if (!next.is_string() || next.get_ref<const std::string &>().empty())
            break;
        cursor = next.get<std::string>();
    }
    co_return tools;
}

QCoro::Task<McpCallResult> StdioMcpClient::callTool(QString name, Json arguments)
{
    QPointer<StdioMcpClient> self(this);
    co_await start();
    if (!self)
        throw McpException(kStoppedText);
    Json params = Json::object();
    params["name"] = json::str(name);
    params["arguments"] = std::move(arguments);
    const Json result = co_await request(QStringLiteral("tools/call"), std::move(params), m_options.callTimeout);
    co_return McpCallResult::fromJson(result);
}

QCoro::Task<> StdioMcpClient::stop()
{
    if (!m_process)
        co_return;
    const qint64 pid = m_processId;
    std::unique_ptr<QProcess> process = forgetProcess();
    failPending(kStoppedText);
    // Closing never waits for requests the server has not read: one that ignores its input would
    // otherwise hold the stop for ever. The grace below is the only wait.
    process->closeWriteChannel();
    if (!co_await waitForExit(process.get(), m_options.stopGrace)) {
        killTree(*process, pid);
        co_await waitForExit(process.get(), kReapLimit);
    } else {
        // The server left politely; what it started may not have.
        killProcessGroup(pid);
    }
    retire(std::move(process));
}

void StdioMcpClient::write(const Json &message)
{
    if (!m_process)
        return;
    QByteArray line = QByteArray::fromStdString(message.dump(-1, ' ', false, Json::error_handler_t::replace));
    line.append('\n');
    // A failed write is not reported: the request then ends by its time-out or by the exit.
    m_process->write(line);
}

void StdioMcpClient::readOutput(QProcess *process)
{
    const QByteArray chunk = process->readAllStandardOutput();
    qsizetype i = 0;
    // A carriage return that ended the previous chunk and a line feed that begins this one are
    // one line break.
    if (m_stdout.afterCarriageReturn && !chunk.isEmpty()) {
        m_stdout.afterCarriageReturn = false;
        if (chunk.front() == '\n')
            i = 1;
    }
    qsizetype lineStart = i;
    for (; i < chunk.size(); ++i) {
        const char c = chunk.at(i);
        if (c != '\n' && c != '\r')
            continue;
        if (m_stdout.bytes.size() + (i - lineStart) > m_options.maxLineLength)
            return refuseLongLine();
        QByteArray line = std::exchange(m_stdout.bytes, {});
        line.append(chunk.constData() + lineStart, i - lineStart);
        if (c == '\r') {
            if (i + 1 == chunk.size())
                m_stdout.afterCarriageReturn = true;
            else if (chunk.at(i + 1) == '\n')
                ++i;
        }
        lineStart = i + 1;
        handleLine(line);
    }
    if (m_stdout.bytes.size() + (chunk.size() - lineStart) > m_options.maxLineLength)
        return refuseLongLine();
    m_stdout.bytes.append(chunk.constData() + lineStart, chunk.size() - lineStart);
}

void StdioMcpClient::handleLine(const QByteArray &bytes)
{
    // Invalid UTF-8 is replaced, not refused: one bad byte must not cost the whole answer.
    const QByteArray text = QString::fromUtf8(bytes).trimmed().toUtf8();
    if (text.isEmpty())
        return;
    // Servers may print other text; only JSON objects are messages.
    const Json message = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return;

    const Json &method = json::member(message, "method");
    if (method.is_string()) {
        if (!message.contains("id"))
            return; // a notification of the server
        const Json &id = message["id"];
        if (method == "ping")
            write({{"jsonrpc", "2.0"}, {"id", id}, {"result", Json::object()}});
        else
            write({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", "Method not found"}}}});
        return;
    }

    const Json &idValue = json::member(message, "id");
    qint64 id = 0;
    if (idValue.is_number_integer() && !(idValue.is_number_unsigned() && idValue.get<quint64>() > quint64(INT64_MAX))) {
        id = idValue.get<qint64>();
    } else {
        bool ok = false;
        id = json::textForm(idValue).toLongLong(&ok);
        if (!ok)
            return;
    }
    const auto found = m_pending.find(id);
    if (found == m_pending.end() || (*found)->done)
        return;
    const auto pending = *found;
    m_pending.erase(found);

    const Json &error = json::member(message, "error");
    if (error.is_object()) {
        const Json &text = json::member(error, "message");
        const Json &code = json::member(error, "code");
        pending->error = std::make_exception_ptr(McpException(
            text.is_null() ? QStringLiteral("MCP error") : json::textForm(text),
            code.is_number_integer() ? std::optional<qint64>(json::integer(code)) : std::nullopt));
    } else {
        pending->result = json::member(message, "result");
    }
    pending->finish();
}

void StdioMcpClient::handleExit(QProcess *process, qint64 pid, int exitCode)
{
    if (process != m_process.get())
        return;
    // A runner that exits by itself may leave its server running, holding our pipes; nobody would
    // speak to that server again.
    killProcessGroup(pid);
    // What the server wrote last, even without a final line break, is read before its exit counts.
    readOutput(process);
    if (process != m_process.get())
        return; // its last line was too long, which has ended it already
    if (!m_stdout.bytes.isEmpty())
        handleLine(std::exchange(m_stdout.bytes, {}));
    auto owned = forgetProcess();
    failPending(QStringLiteral("The MCP server exited (code %1).").arg(exitCode));
    retire(std::move(owned));
}

void StdioMcpClient::refuseLongLine()
{
    const qint64 pid = m_processId;
    auto owned = forgetProcess();
    killTree(*owned, pid);
    failPending(QStringLiteral("The MCP server wrote a line of more than %1 bytes.").arg(m_options.maxLineLength));
    retire(std::move(owned));
}

std::unique_ptr<QProcess> StdioMcpClient::forgetProcess()
{
    if (m_process)
        QObject::disconnect(m_process.get(), nullptr, this, nullptr);
    m_stdout = {};
    m_processId = 0;
    return std::move(m_process);
}

void StdioMcpClient::failPending(const QString &message)
{
    const auto pending = std::exchange(m_pending, {});
    for (const auto &request : pending) {
        if (request->done)
            continue;
        request->error = std::make_exception_ptr(McpException(message));
        request->finish();
    }
}

} // namespace lumaroq
