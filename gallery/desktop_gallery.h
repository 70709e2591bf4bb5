#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The quick-ask window, the desktop settings card and the desktop bridge's settings page in one
// state each, the bridge over an in-process stand-in service: for looking at them, not part of the
// program. Null for an unknown state.
QWidget *makeDesktopGalleryPage(const QString &state);
QStringList desktopGalleryStates();

} // namespace lumaroq
