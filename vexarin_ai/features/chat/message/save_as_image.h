#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace lumaroq {

// Asks where to save a PNG image, suggesting the file name; none when the user cancelled.
// Program-wide and replaceable as a whole (tests put their own answer in). The default opens the
// platform's save dialog, filtered to .png files, over the active window.
extern std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickImageSavePath;

// Saves what the widget shows as a PNG file at one image pixel per logical pixel: asks for the path
// (suggesting "answer.png"), appends ".png" unless the path ends so in any letter case, replaces an
// existing file and confirms with "Image saved". Ends quietly when the widget is gone or hidden,
// nothing could be encoded, the dialog was cancelled or the file could not be written.
QCoro::Task<> saveAsImage(QWidget *boundary, AppStrings strings);

// The widget rendered into a PNG at one image pixel per logical pixel; empty when it is gone, not
// shown or has no size.
QByteArray renderPng(QWidget *widget);

// The path with ".png" appended unless it already ends with it in any letter case.
QString withPngExtension(const QString &path);

} // namespace lumaroq
