#pragma once

#include "vexarin_ai/features/chat/turn/pending_attachment.h"

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace lumaroq {

struct AppLocalizations;
class ProgressRing;

// The chip of one pending attachment ("attachment-" and its name, or its uploaded id when it has no
// name): a 56 × 56 thumbnail (a file icon when there is no decodable image, in the error colour for
// an attachment with an error) with a progress ring on a dark veil while it uploads, the label
// (the name or "Attached image") and under it the error's text, and a remove button. An error
// thickens the frame and turns it to the error colour.
class AttachmentChip : public QFrame {
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 56;
    static constexpr int textWidth = 180;

    AttachmentChip(const AppLocalizations &l10n, const PendingAttachment &attachment, std::function<void()> onRemove,
                   QWidget *parent = nullptr);

    const PendingAttachment &attachment() const { return m_attachment; }
    // Shows another state of the same attachment.
    void setAttachment(const PendingAttachment &attachment);

    QString label() const;
    bool showsThumbnailImage() const { return m_hasImage; }
    bool showsRing() const;
    // The whole error text (the chip shows at most two lines of it).
    QString errorText() const;

    static QString keyOf(const PendingAttachment &attachment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    const AppLocalizations &m_l10n;
    PendingAttachment m_attachment;
    std::function<void()> m_onRemove;
    QLabel *m_thumbnail;
    QWidget *m_veil;
    ProgressRing *m_ring;
    QLabel *m_label;
    QLabel *m_error;
    QToolButton *m_remove;
    bool m_hasImage = false;
};

} // namespace lumaroq
