#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace lumaroq {

// The composer in one state, over chats whose service never answers unless the state says so:
// "empty", "lines" (four lines of text), "chips" (every chip state), "recording", "drop" (files
// dragged over it) or "picker" (the model picker with groups and a note).
QWidget *makeComposerPage(const QString &state, const AppTheme &theme);
QStringList composerPageStates();

} // namespace lumaroq
