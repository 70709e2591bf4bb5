#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace lumaroq {

// The settings page in one state, over an in-process stand-in service, with a desktop integration,
// an updater and a bridge so that every section is there: each section in the wide layout, the
// narrow list, and a section page of the narrow layout. For looking at, not part of the program.
// Null for an unknown state.
QWidget *makeSettingsGalleryPage(const QString &state);
QStringList settingsGalleryStates();
QSize settingsGallerySize(const QString &state);

} // namespace lumaroq
