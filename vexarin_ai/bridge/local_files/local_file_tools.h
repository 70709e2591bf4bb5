#pragma once

#include "vexarin_ai/bridge/mcp/mcp_tool.h"
#include "vexarin_ai/bridge/local_files/workspace_guard.h"

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace lumaroq {

// A tool argument that is missing or of the wrong kind.
class BadArgument : public std::exception {
public:
    explicit BadArgument(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A text argument; empty only when allowEmpty. Throws BadArgument.
QString stringArgument(const Json &arguments, const char *key, bool allowEmpty = false);
// A whole number of at least 1 (a fraction is cut towards zero), none when absent. Throws BadArgument.
std::optional<qint64> intArgument(const Json &arguments, const char *key);

// The file tools of the local files server. Each call blocks on the file system, so they run on a
// worker thread; they throw PathRefused, BadArgument and FileFailure, which the server words.
class LocalFileTools {
public:
    static constexpr qsizetype maxReadChars = 20000;
    static constexpr int maxListed = 1000;
    // edit_file holds the whole file in memory; larger files are refused rather than read.
    static constexpr qint64 maxEditBytes = 16 * 1024 * 1024;

    explicit LocalFileTools(WorkspaceGuard guard) : m_guard(std::move(guard)) {}

    ToolOutcome listWorkspaces() const;
    ToolOutcome listDir(const Json &arguments) const;
    ToolOutcome readFile(const Json &arguments) const;
    ToolOutcome searchFiles(const Json &arguments) const;
    ToolOutcome writeFile(const Json &arguments) const;
    ToolOutcome editFile(const Json &arguments) const;

private:
    WorkspaceGuard m_guard;
};

} // namespace lumaroq
