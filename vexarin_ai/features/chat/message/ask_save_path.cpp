#include "vexarin_ai/features/chat/message/ask_save_path.h"

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace lumaroq {

QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QString nameFilter)
{
    using Answer = VexarinSharedFuture<std::optional<QString>>;
    const Answer answer = Answer::pending();
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    dialog->selectFile(suggestedName);
    // The answer is read while the dialog gives it. Awaiting its finished() signal instead resumes
    // through a queued call that dies with the dialog, and a dialog deleted on close is gone by then:
    // the path the user accepted would never arrive.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.constFirst().isEmpty())
            answer.complete(files.constFirst());
        else
            answer.complete(std::nullopt);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] {
        QTimer::singleShot(0, [answer] { answer.complete(std::nullopt); });
    });
    dialog->open();
    co_return co_await answer;
}

} // namespace lumaroq
