#pragma once

#include "vexarin_ai/bridge/local_files/confined_folder.h"
#include "vexarin_ai/bridge/local_files/glob_pattern.h"
#include "vexarin_ai/bridge/mcp/mcp_tool.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lumaroq {

// One run of the assistant's plain-text search: case-insensitive, depth first in name order, with
// bounded work (files taken into account, matches, file size, binary files). The walk decides
// which files count, in order; their contents are scanned in parallel a batch at a time and the
// matches taken in walk order, so the answer is the same as scanning one file after another.
class FileSearch {
public:
    static constexpr int maxMatches = 200;
    static constexpr int maxFiles = 20000;
    static constexpr qint64 maxFileBytes = 1048576;

    // query as the assistant gave it; glob relative to each searched root.
    FileSearch(const QString &query, const std::optional<QString> &glob);

    // Searches a root folder.
    void searchFolder(std::shared_ptr<const ConfinedFolder> folder);
    // Searches one file given as a root: its relative path is its name.
    void searchFile(std::shared_ptr<const ConfinedFolder> parent, const QByteArray &rawName, const QString &path);
    // Scans what the walk has left pending; call before outcome.
    void finish();

    bool stopped() const { return m_stopped; }
    ToolOutcome outcome() const;

    struct Candidate {
        std::shared_ptr<const ConfinedFolder> folder;
        QByteArray rawName;
        QString path;
    };

private:
    void walk(const std::shared_ptr<const ConfinedFolder> &folder, const QString &rel);
    void consider(const std::shared_ptr<const ConfinedFolder> &folder, const QByteArray &rawName, const QString &path,
                  const QString &rel);
    void flush();

    QString m_query;
    QByteArray m_asciiQuery; // set when the query is plain ASCII, for a search on the raw bytes
    std::optional<GlobPattern> m_glob;
    std::vector<Candidate> m_pending;
    QStringList m_results;
    qint64 m_counted = 0;
    bool m_stopped = false;
};

} // namespace lumaroq
