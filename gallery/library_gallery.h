#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace lumaroq {

// The conversation library in one state over an in-process stand-in service (every group header,
// a row's menu, an inline rename, a search still loading, empty, failed, an Undo offer, the
// archived page): for looking at it, not part of the program. Null for an unknown state.
QWidget *makeLibraryGalleryPage(const QString &state);
QStringList libraryGalleryStates();
QSize libraryGallerySize(const QString &state);

} // namespace lumaroq
