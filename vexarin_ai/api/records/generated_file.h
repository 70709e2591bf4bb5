#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumaroq {

// A file the assistant produced; its bytes are fetched by id.
struct GeneratedFile {
    QString id;
    QString name;
    QString mime;
    QString kind;
    std::optional<QDateTime> expiresAt;

    // Past its expiry; at the very instant of expiry it can still be fetched.
    bool expired(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const GeneratedFile &) const = default;

    static GeneratedFile fromJson(const Json &j);
};

// The files of a running task merged into those already shown: the old files, then the new ones
// whose id is not yet there. When nothing is new, the old list itself comes back.
QList<GeneratedFile> mergeFiles(const QList<GeneratedFile> &old, const QList<GeneratedFile> &added);

} // namespace lumaroq
