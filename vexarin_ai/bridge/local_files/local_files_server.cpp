#include "vexarin_ai/bridge/local_files/local_files_server.h"

#include "vexarin_ai/bridge/local_files/confined_folder.h"
#include "vexarin_ai/bridge/local_files/local_file_tools.h"
#include "vexarin_ai/bridge/local_files/workspace_guard.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <functional>

namespace lumaroq {

namespace {

const QString insideSentence = QStringLiteral(
    " Only paths inside the workspace folders (list_workspaces) are allowed; use absolute Windows paths, or paths "
    "relative to the first workspace.");

Json schemaProperty(const char *type, const char *description, std::optional<int> minimum = std::nullopt)
{
    Json p = Json::object();
    p["type"] = type;
    if (minimum)
        p["minimum"] = *minimum;
    p["description"] = description;
    return p;
}

Json schema(std::initializer_list<std::pair<const char *, Json>> properties, std::vector<std::string> required,
            bool withRequired = true)
{
    Json s = Json::object();
    s["type"] = "object";
    Json props = Json::object();
    for (const auto &[name, value] : properties)
        props[name] = value;
    s["properties"] = props;
    if (withRequired)
        s["required"] = required;
    s["additionalProperties"] = false;
    return s;
}

McpTool tool(const char *name, const QString &description, Json inputSchema)
{
    return McpTool {QString::fromLatin1(name), description, std::move(inputSchema)};
}

QString failureText(const std::exception &e)
{
    return QStringLiteral("Local files error: ") + QString::fromUtf8(e.what());
}

// Runs a tool body and turns each of its failures into the outcome the assistant reads.
ToolOutcome guarded(const std::function<ToolOutcome()> &body)
{
    try {
        return body();
    } catch (const PathRefused &refused) {
        return ToolOutcome::failure(refused.message());
    } catch (const BadArgument &bad) {
        return ToolOutcome::failure(bad.message());
    } catch (const FileFailure &failure) {
        return ToolOutcome::failure(failure.text());
    } catch (const std::exception &e) {
        return ToolOutcome::failure(failureText(e));
    } catch (...) {
        return ToolOutcome::failure(QStringLiteral("Local files error: unknown failure"));
    }
}

ToolOutcome runFileTool(const QString &name, const Json &arguments, const QStringList &workspaces)
{
    return guarded([&] {
        const LocalFileTools tools {WorkspaceGuard(workspaces)};
        if (name == u"list_workspaces")
            return tools.listWorkspaces();
        if (name == u"list_dir")
            return tools.listDir(arguments);
        if (name == u"read_file")
            return tools.readFile(arguments);
        if (name == u"search_files")
            return tools.searchFiles(arguments);
        if (name == u"write_file")
            return tools.writeFile(arguments);
        return tools.editFile(arguments);
    });
}

// A command's arguments checked and its folder resolved, or the outcome that ends the call early.
struct PreparedCommand {
    QString command;
    QString cwd;
    std::optional<ToolOutcome> early;
};

PreparedCommand prepareCommand(const Json &arguments, const QStringList &workspaces)
{
    PreparedCommand prepared;
    const ToolOutcome checked = guarded([&] {
        prepared.command = stringArgument(arguments, "command");
        prepared.cwd = WorkspaceGuard(workspaces).resolveNow(stringArgument(arguments, "cwd"));
        if (!ConfinedFolder::open(prepared.cwd))
            return ToolOutcome::failure(QStringLiteral("cwd is not an existing folder: ") + prepared.cwd);
        return ToolOutcome::success({});
    });
    if (!checked.ok)
        prepared.early = checked;
    return prepared;
}

} // namespace

LocalFilesServer::LocalFilesServer(QObject *parent)
    : LocalFilesServer(CommandRunner::Settings {}, parent)
{
}

LocalFilesServer::LocalFilesServer(CommandRunner::Settings runnerSettings, QObject *parent)
    : QObject(parent)
    , m_runner(new CommandRunner(std::move(runnerSettings), this))
{
}

const QList<McpTool> &LocalFilesServer::tools()
{
    static const QList<McpTool> list = [] {
        const Json path = schemaProperty("string", "File inside a workspace.");
        return QList<McpTool> {
            tool("list_workspaces",
                 QStringLiteral("List the workspace folders the user chose on their Windows PC. All other tools of this "
                                "server work only inside these folders; call this first."),
                 schema({}, {}, false)),
            tool("list_dir",
                 QStringLiteral("List the files and folders in a folder (folders end with \"\\\"; files show their size).")
                     + insideSentence,
                 schema({{"path", schemaProperty("string", "Folder inside a workspace.")}}, {"path"})),
            tool("read_file",
                 QStringLiteral("Read a text file. Returns at most 20000 characters and says when the text was cut; "
                                "continue with offset. Binary files are refused.")
                     + insideSentence,
                 schema({{"path", path},
                         {"offset", schemaProperty("integer", "First line to return (1-based). Default 1.", 1)},
                         {"limit", schemaProperty("integer", "Number of lines to return. Default: as many as fit in 20000 characters.", 1)}},
                        {"path"})),
            tool("search_files",
                 QStringLiteral("Search text files for a plain text (case-insensitive, not a regular expression). Returns "
                                "\"path:line: text\", at most 200 matches. Skips .git, node_modules, build, binary files "
                                "and files over 1 MB.")
                     + insideSentence,
                 schema({{"query", schemaProperty("string", "Text to find.")},
                         {"path", schemaProperty("string", "Folder or file to search; default: every workspace.")},
                         {"glob", schemaProperty("string", "Only files matching this pattern are searched, for example *.txt or "
                                                     "src/**/*.ts, taken relative to path.")}},
                        {"query"})),
            tool("write_file",
                 QStringLiteral("Create a file or replace its whole content (UTF-8). Missing parent folders are created. "
                                "The user must approve every write. Prefer edit_file for small changes.")
                     + insideSentence,
                 schema({{"path", path}, {"content", schemaProperty("string", "The complete new content.")}}, {"path", "content"})),
            tool("edit_file",
                 QStringLiteral("Replace one exact piece of text in a file. old_text must occur exactly once in the file "
                                "(copy it from read_file, including spaces and line breaks; add surrounding lines to make "
                                "it unique). The user must approve every edit.")
                     + insideSentence,
                 schema({{"path", path},
                         {"old_text", schemaProperty("string", "Exact text to replace; must occur once.")},
                         {"new_text", schemaProperty("string", "Replacement text.")}},
                        {"path", "old_text", "new_text"})),
            tool("run_command",
                 QStringLiteral("Run one PowerShell command on the user's Windows PC in a workspace folder (no input; "
                                "stopped after 120 seconds; output cut to 20000 characters; returns the exit code). The "
                                "user must approve every command. cwd must be inside a workspace; do not use the command "
                                "to reach files outside the workspaces."),
                 schema({{"command", schemaProperty("string", "PowerShell command, e.g. \"git status\".")},
                         {"cwd", schemaProperty("string", "Folder inside a workspace to run it in.")}},
                        {"command", "cwd"})),
        };
    }();
    return list;
}

const QSet<QString> &LocalFilesServer::readOnlyTools()
{
    static const QSet<QString> set {QStringLiteral("list_workspaces"), QStringLiteral("list_dir"),
                                    QStringLiteral("read_file"), QStringLiteral("search_files")};
    return set;
}

ToolRisk LocalFilesServer::riskOf(const QString &tool)
{
    return readOnlyTools().contains(tool) ? ToolRisk::read : ToolRisk::write;
}

void LocalFilesServer::stop()
{
    m_runner->stop();
}

void LocalFilesServer::start()
{
    m_runner->start();
}

QCoro::Task<ToolOutcome> LocalFilesServer::call(QString tool, Json arguments, QStringList workspaces)
{
    bool known = false;
    for (const McpTool &t : tools())
        known = known || t.name == tool;
    if (!known)
        co_return ToolOutcome::failure(QStringLiteral("Unknown ") + name() + QStringLiteral(" tool \"") + tool
                                       + QStringLiteral("\"."));

    if (tool != u"run_command") {
        QFuture<ToolOutcome> work = QtConcurrent::run(
            [tool, arguments, workspaces] { return runFileTool(tool, arguments, workspaces); });
        const ToolOutcome outcome = co_await work;
        co_return outcome;
    }

    // Nothing of this server is touched after a wait but the runner, which is watched.
    QPointer<CommandRunner> runner(m_runner);
    QFuture<PreparedCommand> preparing = QtConcurrent::run(
        [arguments, workspaces] { return prepareCommand(arguments, workspaces); });
    const PreparedCommand prepared = co_await preparing;
    if (prepared.early)
        co_return *prepared.early;
    if (!runner)
        co_return ToolOutcome::failure(QStringLiteral("Local files error: the server has stopped."));
    CommandOutcome outcome;
    try {
        outcome = co_await runner->run(prepared.command, prepared.cwd);
    } catch (const std::exception &e) {
        co_return ToolOutcome::failure(failureText(e));
    }
    const QString status = outcome.timedOut
                               ? QStringLiteral("Stopped after 120 seconds (the process tree was killed).")
                               : QStringLiteral("Exit code: ")
                                     + (outcome.exitCode ? QString::number(*outcome.exitCode) : QStringLiteral("none"));
    const bool ok = !outcome.timedOut && outcome.exitCode == 0;
    co_return ToolOutcome {ok, status + u'\n' + (outcome.output.isEmpty() ? QStringLiteral("(no output)") : outcome.output)};
}

} // namespace lumaroq
