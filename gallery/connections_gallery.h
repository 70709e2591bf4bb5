#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The connections page and the approval card in one state each, over an in-process stand-in
// service: for looking at them, not part of the program. Null for an unknown state.
QWidget *makeConnectionsGalleryPage(const QString &state);
QStringList connectionsGalleryStates();

} // namespace lumaroq
