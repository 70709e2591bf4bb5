#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The projects page, the sidebar's projects section, the name and move dialogs, the project page
// and the chat's project label, each in one state over an in-process stand-in service: for looking
// at them, not part of the program. Null for an unknown state.
QWidget *makeProjectsGalleryPage(const QString &state);
QStringList projectsGalleryStates();

} // namespace lumaroq
