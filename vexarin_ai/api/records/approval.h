#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumaroq {

enum class ApprovalRisk { write, destructive };

// "write" is a plain write; anything else, no word at all included, is treated as destructive.
ApprovalRisk parseApprovalRisk(const QString &word);

// A tool call that waits for the user's consent.
struct Approval {
    QString id;     // what approve and reject take
    QString server; // the tool server; "local-files" is the PC's own files server
    QString tool;
    ApprovalRisk risk = ApprovalRisk::destructive;
    Json arguments; // exactly as the service sent them; null when it sent none
    std::optional<QDateTime> expiresAt;

    // Expired from the very instant of its expiry on.
    bool isExpired(const QDateTime &now = QDateTime::currentDateTime()) const;

    bool operator==(const Approval &) const = default;

    static Approval fromJson(const Json &j);
};

} // namespace lumaroq
