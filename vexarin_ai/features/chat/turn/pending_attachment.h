#pragma once

#include "vexarin_ai/api/records/attachment.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace lumaroq {

// One image waiting for the next message of a chat; the composer shows each as a chip. Values are
// copies: `key` is what names the same attachment from one copy to the next, while its upload
// changes the rest.
struct PendingAttachment {
    quint64 key = 0;
    QString name;                    // empty for one that undo put back
    std::optional<QByteArray> bytes; // none when put back by undo or refused before it was read
    std::optional<Attachment> uploaded;
    std::exception_ptr error; // an AttachmentRejected, or the upload's failure
    bool queued = false;      // waits for the conversation to be created

    bool isImage() const;
    bool uploading() const { return !uploaded && !error && !queued; }
    bool operator==(const PendingAttachment &other) const { return key == other.key; }
};

} // namespace lumaroq
