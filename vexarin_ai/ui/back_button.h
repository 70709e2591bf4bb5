#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace lumaroq {

// The house back arrow of a page's app bar (pointing where the reading starts): a press pops the
// page from the navigator that holds it.
QToolButton *backButton(QWidget *page, const QString &key, const QString &tip, QWidget *parent);

} // namespace lumaroq
