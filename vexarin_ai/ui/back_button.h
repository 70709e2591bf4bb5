#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace lumaroq {

// The back arrow of a page's app bar (pointing the reading direction's way back): a press pops the
// page from the navigator that holds it.
QToolButton *backButton(QWidget *page, const QString &key, const QString &tip, QWidget *parent);

} // namespace lumaroq
