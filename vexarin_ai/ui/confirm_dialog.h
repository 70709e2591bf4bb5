#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace lumaroq {

// The texts and key texts of a yes-or-no question.
struct ConfirmDialogSpec {
    QString key;        // the dialog's
    QString title;
    QString body;       // none: only the title
    QString cancel;
    QString cancelKey;
    QString confirm;
    QString confirmKey;
};

// Asks over the widget and completes with true only for the confirm button: Cancel, Escape, a
// press beside the dialog and its closing all answer no.
QCoro::Task<bool> askToConfirm(QWidget *over, ConfirmDialogSpec spec);

} // namespace lumaroq
