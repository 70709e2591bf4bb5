#include "vexarin_ai/features/side_panel/save_code_file.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace lumaroq {

namespace {

QCoro::Task<std::optional<QString>> saveWithDialog(QString suggestedName, QByteArray bytes)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      QDir(folder).filePath(suggestedName));
    if (path.isEmpty())
        co_return std::nullopt;
    writeCodeFile(path, bytes);
    co_return path;
}

} // namespace

void writeCodeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

std::function<QCoro::Task<std::optional<QString>>(QString suggestedName, QByteArray bytes)> saveCodeFile =
    saveWithDialog;

} // namespace lumaroq
