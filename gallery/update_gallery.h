#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The update tile and the ready bar around a page, with an updater brought into one state against
// an in-process stand-in service: for looking at them, not part of the program. Null for an unknown
// state.
QWidget *makeUpdateGalleryPage(const QString &state);
QStringList updateGalleryStates();

} // namespace lumaroq
