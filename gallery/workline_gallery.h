#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// Working lines and task blocks in one state (workLineGalleryStates names them), on a page of their own.
QWidget *makeWorkLineGalleryPage(const QString &state);
QStringList workLineGalleryStates();

// Generated image tiles in one state, or the viewer open over them (imagesGalleryStates names them).
QWidget *makeImagesGalleryPage(const QString &state);
QStringList imagesGalleryStates();

} // namespace lumaroq
