#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace lumaroq {

// A chat page against the in-process stand-in in one state: "empty-narrow", "empty-wide",
// "empty-open" (a suggestion panel open), "streaming" (an answer that runs as a task, with its live
// working line), "approval" (a task waiting for an approval), "balance" and "free-limit" (the
// notices), "jump" (a long conversation scrolled up, with the jump button).
QWidget *makeChatGalleryPage(const QString &state);
QStringList chatGalleryStates();
QSize chatGallerySize(const QString &state);
// How long after showing the state is worth a picture.
int chatGalleryDelayMs(const QString &state);

} // namespace lumaroq
