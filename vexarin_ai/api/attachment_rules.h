#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace lumaroq {

enum class AttachmentProblem { notImage, tooLarge };

QString toString(AttachmentProblem problem);

// An image the chat refused to attach; shown as the attachment's error.
class AttachmentRejected : public std::runtime_error {
public:
    explicit AttachmentRejected(AttachmentProblem problem);
    AttachmentProblem problem() const { return m_problem; }
    QString toString() const;

private:
    AttachmentProblem m_problem;
};

// What may be attached to a message, checked before any upload.
struct AttachmentRules {
    static constexpr qint64 maxBytes = 5 * 1024 * 1024;

    // None when the file may be attached.
    static std::optional<AttachmentProblem> check(const QString &fileName, qint64 size);
};

} // namespace lumaroq
