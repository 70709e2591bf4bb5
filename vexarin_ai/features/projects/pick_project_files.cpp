#include "vexarin_ai/features/projects/pick_project_files.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace lumaroq {

Q_LOGGING_CATEGORY(lcProjectFiles, "lumaroq.projects.files")

namespace {

// Off the UI thread. Only regular files are opened, so a pipe under a document's name cannot stall
// the read; the service, not the program, refuses what is too large.
QList<PickedFile> readAll(const QStringList &paths)
{
    QList<PickedFile> out;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            qCDebug(lcProjectFiles) << "A chosen file could not be read";
            continue;
        }
        out.append({info.fileName(), file.readAll()});
    }
    return out;
}

QCoro::Task<std::optional<QList<PickedFile>>> pickWithDialog()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(QApplication::activeWindow(), QString(), QString(), projectFilesFilter());
    if (paths.isEmpty())
        co_return std::nullopt;
    QFuture<QList<PickedFile>> reading = QtConcurrent::run(readAll, paths);
    co_return co_await reading;
}

// The letters of the extension both ways, as "[pP][dD][fF]": file dialogs match patterns with
// case on some platforms.
QString anyCase(const QString &extension)
{
    QString out;
    for (const QChar c : extension)
        out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    return out;
}

} // namespace

QString projectFilesFilter()
{
    QStringList patterns;
    for (const char *extension : {"pdf", "txt", "md", "csv"})
        patterns.append(QStringLiteral("*.") + anyCase(QString::fromLatin1(extension)));
    return QStringLiteral("PDF, TXT, MD, CSV (%1)").arg(patterns.join(u' '));
}

std::function<QCoro::Task<std::optional<QList<PickedFile>>>()> pickProjectFiles = pickWithDialog;

} // namespace lumaroq
