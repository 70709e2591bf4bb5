#pragma once

#include "vexarin_ai/api/records/generated_file.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace lumaroq {

class GeneratedImage;

// A generated file's bytes by file id, as ChatController::fileBytes gives them.
using FileBytes = std::function<VexarinSharedFuture<QByteArray>(const QString &fileId)>;

// Whether the chat shows a generated file as an image: its kind is "image" or its type is image/….
bool isShownAsImage(const GeneratedFile &file);

// The image files of an answer as tiles under its text, one per image file in order, each 12
// pixels below the one before and aligned to the start side. Files of other kinds are not shown;
// with no image file the view is hidden and takes no space.
//
// setFiles keeps the tile (and its load) of every file id that stays. Key texts: the tiles'
// ("image-…", see GeneratedImage).
class GeneratedImages : public QWidget {
    Q_OBJECT
public:
    GeneratedImages(QList<GeneratedFile> files, FileBytes fileBytes, QWidget *parent = nullptr);
    ~GeneratedImages() override;

    void setFiles(QList<GeneratedFile> files);
    void setStrings(const AppStrings &strings);
    const QList<GeneratedFile> &files() const { return m_files; }

    // The tile of a file id, or null.
    GeneratedImage *tile(const QString &fileId) const;
    QList<GeneratedImage *> tiles() const { return m_tiles; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void followTiles();

    QList<GeneratedFile> m_files;
    FileBytes m_fileBytes;
    AppStrings m_strings = AppStrings::forLocale(QLocale());
    QVBoxLayout *m_column = nullptr;
    QList<GeneratedImage *> m_tiles;
    bool m_hiddenEmpty = false;
};

} // namespace lumaroq
