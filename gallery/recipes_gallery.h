#pragma once

#include <QStringList>

class QWidget;

namespace lumaroq {

// The recipes page, and the run sheet over it as a form (plain or refused), following a task,
// waiting for an approval and ended, over an in-process stand-in service: for looking at them,
// not part of the program. Null for an unknown state.
QWidget *makeRecipesGalleryPage(const QString &state);
QStringList recipesGalleryStates();

} // namespace lumaroq
