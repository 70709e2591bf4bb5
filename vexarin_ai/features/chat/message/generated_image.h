#pragma once

#include "vexarin_ai/api/records/generated_file.h"
#include "vexarin_ai/features/chat/message/generated_images.h"
#include "vexarin_ai/l10n/app_strings.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QStackedLayout;

namespace lumaroq {

// The image held by bytes, decoded at one image pixel per logical pixel within Qt's allocation
// limit; a null image when the bytes are not an image Qt can read or it would be too large.
QImage decodeGeneratedImage(const QByteArray &bytes);

// One generated image under an answer. Its load starts when it is made and again when it is given
// a file with another id, except that a file already expired then is not asked for. It shows a
// square placeholder while loading (at most 320 pixels, never wider than the column), the image
// scaled down to the column (never up) with the house cut, or a note: "Image expired" for an
// expired or missing (404) file, "Couldn't load the image" with a retry arrow after any other
// failure, and the same text without retry for bytes that are not an image. A click on the image
// opens the viewer.
//
// Key texts: "image-loading-<id>", "image-<id>", "image-expired-<id>" (every note).
class GeneratedImage : public QWidget {
    Q_OBJECT
public:
    enum class State {
        expired,     // not asked for, or the service no longer has it
        failed,      // a failure that a retry may mend
        undecodable, // the bytes are not an image
        loading,
        shown,
    };

    GeneratedImage(GeneratedFile file, FileBytes fileBytes, AppStrings strings, QWidget *parent = nullptr);
    ~GeneratedImage() override;

    // Starts a new load only when the id changes; the shown frame stays until the new one is ready.
    void setFile(GeneratedFile file);
    void setStrings(const AppStrings &strings);
    const GeneratedFile &file() const { return m_file; }
    State state() const { return m_state; }
    // The decoded image's size in pixels; empty before.
    QSize imageSize() const { return m_image.size(); }

    // Starts the load again and redraws (what a failed note's retry does).
    void retry();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Note;
    void start();
    QCoro::Task<> await(VexarinSharedFuture<QByteArray> load, quint64 generation);
    void setState(State state);
    void decoded(QImage image, QByteArray bytes, quint64 generation);
    QSize shownSize(int width) const;
    // Where the placeholder, the image or the note lies: at the start side, as wide as it is.
    QRect contentRect() const;
    void placeChildren();
    void applyFont();
    void openViewer();

    GeneratedFile m_file;
    FileBytes m_fileBytes;
    AppStrings m_strings;
    State m_state = State::loading;
    std::optional<VexarinSharedFuture<QByteArray>> m_load;
    quint64 m_generation = 0;
    QByteArray m_bytes;
    QImage m_image;
    QPixmap m_scaled;
    Note *m_note = nullptr;
    QWidget *m_ring = nullptr;
};

} // namespace lumaroq
