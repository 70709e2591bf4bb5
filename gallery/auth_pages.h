#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace lumaroq {

// The account screens in one state each, over a scripted account service: for looking at them,
// not part of the program. Null for an unknown name.
QWidget *makeAuthPage(const QString &screen, const AppTheme &theme, const QLocale &locale);

// Every name makeAuthPage knows.
QStringList authPageNames();

} // namespace lumaroq
