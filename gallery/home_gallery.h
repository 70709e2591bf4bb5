#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

namespace lumaroq {

// The home shell in one state against the in-process stand-in: wide with the sidebar, a streaming
// answer and the side panel; the sidebar collapsed; the narrow home; a chat page and the panel page
// of the narrow layout. For looking at, not part of the program. Null for an unknown state.
QWidget *makeHomeGalleryPage(const QString &state);
QStringList homeGalleryStates();
QSize homeGallerySize(const QString &state);

} // namespace lumaroq
