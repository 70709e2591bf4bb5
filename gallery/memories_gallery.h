#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The assistant section of the settings (the switches' card and the memory card) in one state over
// an in-process stand-in service: for looking at it, not part of the program. Null for an unknown
// state.
QWidget *makeMemoriesGalleryPage(const QString &state);
QStringList memoriesGalleryStates();

} // namespace lumaroq
