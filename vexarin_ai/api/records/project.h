#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

// One file of a project.
struct ProjectFile {
    QString id;
    QString name;
    qint64 size = 0;        // bytes
    bool truncated = false; // the service kept only the first part of its text

    bool operator==(const ProjectFile &) const = default;

    static ProjectFile fromJson(const Json &j);
};

// A project with its instructions and files.
struct Project {
    QString id;
    QString name;
    std::optional<QString> instructions; // an empty text is kept: it is not the same as none
    qint64 conversationCount = 0;
    std::optional<QDateTime> updatedAt;
    QList<ProjectFile> files;

    // The same project after an upload or a deletion changed its files.
    Project copyWith(QList<ProjectFile> files) const;

    bool operator==(const Project &) const = default;

    static Project fromJson(const Json &j);
};

} // namespace lumaroq
