#pragma once

#include "testing/async_test.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <chrono>

namespace lumaroq::test {

// The program's open save dialog, once it shows; null when none did within the limit.
inline QFileDialog *openSaveDialog(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QFileDialog *found = nullptr;
    spinUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (dialog && dialog->isVisible() && dialog->acceptMode() == QFileDialog::AcceptSave) {
                found = dialog;
                return true;
            }
        }
        return false;
    }, limit);
    return found;
}

// Answers the open save dialog as a person does: the path put over the proposed name (pasted: typed
// letter by letter, the field's completion list would take the Enter), then Enter.
// False when no save dialog showed.
inline bool answerSaveDialog(const QString &path)
{
    QFileDialog *dialog = openSaveDialog();
    auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}

} // namespace lumaroq::test
