#pragma once

#include "vexarin_ai/api/records/generated_file.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/ui/vexarin_dialog.h"

#include <QByteArray>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGraphicsPixmapItem;
class VexarinSnackBarHost;

namespace lumaroq {

// Saves a generated image: by default the platform's save dialog proposes the suggested name (no
// type filter) and the bytes are written to the chosen file. Gives the path, or none when the user
// cancels; a failed write throws. Tests replace it.
extern std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QByteArray bytes)> saveGeneratedImage;
// Puts the image of the bytes on the clipboard; throws when it cannot. Tests replace it.
extern std::function<QCoro::Task<>(QByteArray bytes)> copyImageToClipboard;

// The name the save dialog proposes for a service's file name: its last path component without
// control, format and separator characters (nothing that reads otherwise than it is), "image" when
// nothing usable is left, so that a name cannot point the proposal into another folder; its ending
// is the one of the image format the bytes hold ("image.png" when that is not known), appended when
// the name ends otherwise. Leading dots and the spaces and dots before the ending go, and a name that
// Windows reads as a device ("CON.png", "com1.tar.png") gets an underscore after its device part.
QString suggestedImageName(const QString &serviceName, const QByteArray &bytes = {});

// The image at its size with wheel zoom (towards the pointer) and drag to pan; it opens fitted to
// the view, never enlarged.
class ImagePanZoomView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr qreal minZoom = 0.05;
    static constexpr qreal maxZoom = 8.0;

    explicit ImagePanZoomView(const QImage &image, QWidget *parent = nullptr);

    qreal zoom() const;
    // Back to fitting the view (at most 1:1).
    void fit();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QGraphicsPixmapItem *m_item = nullptr;
    bool m_fitted = true;
};

// The viewer of a generated image: the image in a pan-and-zoom area over the whole window less 24
// pixels, and Copy, Save and Close. Its messages show on the snack-bar host of the page it was
// opened from. Key texts: "image-viewer", "image-copy", "image-save", "image-close".
class GeneratedImageViewer : public VexarinDialog {
    Q_OBJECT
public:
    GeneratedImageViewer(QWidget *opener, GeneratedFile file, QByteArray bytes, AppStrings strings);

    ImagePanZoomView *view() const { return m_view; }

private:
    QCoro::Task<> copy();
    QCoro::Task<> save();

    GeneratedFile m_file;
    QByteArray m_bytes;
    AppStrings m_strings;
    QPointer<VexarinSnackBarHost> m_snackBars;
    ImagePanZoomView *m_view = nullptr;
};

// Opens the viewer over context's window; completes when it closes.
QCoro::Task<> showGeneratedImage(QWidget *context, GeneratedFile file, QByteArray bytes, AppStrings strings);

} // namespace lumaroq
