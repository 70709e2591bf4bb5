#include "vexarin_ai/features/chat/message/generated_images.h"

#include "vexarin_ai/features/chat/message/generated_image.h"

#include <QEvent>
#include <QVBoxLayout>

namespace lumaroq {

bool isShownAsImage(const GeneratedFile &file)
{
    return file.kind == QLatin1String("image") || file.mime.startsWith(QLatin1String("image/"));
}

GeneratedImages::GeneratedImages(QList<GeneratedFile> files, FileBytes fileBytes, QWidget *parent)
    : QWidget(parent), m_fileBytes(std::move(fileBytes))
{
    setObjectName(QStringLiteral("generated-images"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setFiles(std::move(files));
}

GeneratedImages::~GeneratedImages() = default;

GeneratedImage *GeneratedImages::tile(const QString &fileId) const
{
    for (GeneratedImage *t : m_tiles) {
        if (t->file().id == fileId)
            return t;
    }
    return nullptr;
}

void GeneratedImages::setStrings(const AppStrings &strings)
{
    m_strings = strings;
    for (GeneratedImage *t : m_tiles)
        t->setStrings(strings);
}

void GeneratedImages::setFiles(QList<GeneratedFile> files)
{
    m_files = std::move(files);
    rebuild();
}

void GeneratedImages::rebuild()
{
    // Tiles are kept by file id, so that a file that stays keeps its load and its picture.
    QList<GeneratedImage *> kept;
    QList<GeneratedImage *> old = m_tiles;
    for (const GeneratedFile &file : m_files) {
        if (!isShownAsImage(file))
            continue;
        GeneratedImage *tile = nullptr;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (old[i]->file().id == file.id) {
                tile = old.takeAt(i);
                break;
            }
        }
        if (tile)
            tile->setFile(file);
        else
            tile = new GeneratedImage(file, m_fileBytes, m_strings, this);
        kept << tile;
    }
    for (GeneratedImage *gone : old)
        delete gone;
    while (QLayoutItem *item = m_column->takeAt(0))
        delete item;
    for (GeneratedImage *tile : kept) {
        m_column->addSpacing(12);
        m_column->addWidget(tile);
    }
    m_tiles = kept;
    followTiles();
}

void GeneratedImages::followTiles()
{
    // Without tiles the view is hidden so that the column leaves no gap for it. It is shown again
    // only inside a parent: a parentless widget would open as a window of its own.
    if (m_tiles.isEmpty()) {
        if (!m_hiddenEmpty) {
            m_hiddenEmpty = true;
            hide();
        }
    } else if (m_hiddenEmpty && parentWidget()) {
        m_hiddenEmpty = false;
        show();
    }
}

void GeneratedImages::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        followTiles();
}

} // namespace lumaroq
