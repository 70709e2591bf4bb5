#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QString>

class QWidget;

namespace lumaroq {

// Puts the text on the clipboard and confirms it with "Copied" (showConfirmation).
void copyToClipboard(const QWidget *context, const AppStrings &strings, const QString &text);

// A short confirmation of a user action: the text for 2 seconds on the snack-bar host of the
// context's window, in place of the snack bar shown then; nothing without a host.
void showConfirmation(const QWidget *context, const QString &text);

} // namespace lumaroq
