#include "vexarin_ai/features/chat/answer/open_preview.h"

#include "vexarin_ai/features/chat/markdown/preview_page.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/not_opened_notice.h"
#include "platform/private_temp_folder/private_temp_folder.h"
#include "platform/url_launcher/url_launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq {

namespace {

constexpr auto kMermaidFile = "mermaid-11.4.1.min.js";

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Creates the file only when no file or link of that name exists, readable by the user alone.
void writeExclusively(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            fail(QStringLiteral("cannot write %1").arg(path));
        }
        done += n;
    }
    if (::close(fd) != 0)
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The pages this run wrote for the browser, until the program ends.
QStringList &writtenPages()
{
    static QStringList pages;
    return pages;
}

} // namespace

QString previewFolder()
{
    return privateTempFolder(QStringLiteral("vexarin-ai-preview"));
}

QString writePreviewFile(const QString &page, const QString &folder)
{
    QString text = page;
    const QString mermaid = QString::fromLatin1(kMermaidScriptAddress);
    if (text.contains(mermaid)) {
        const QString library = folder + QLatin1Char('/') + QLatin1String(kMermaidFile);
        if (!QFileInfo(library).isFile()) {
            QFile resource(QString::fromLatin1(kMermaidScriptResource));
            if (!resource.open(QIODevice::ReadOnly))
                fail(QStringLiteral("the Mermaid library is missing from the program"));
            writeExclusively(library, resource.readAll());
        }
        // Browsers refuse module scripts from file addresses, so the page loads the classic script beside it.
        text.replace(mermaid, QLatin1String(kMermaidFile));
    }
    const QString name = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-')
        + QString::number(QRandomGenerator::system()->generate64(), 16) + QStringLiteral(".html");
    const QString path = folder + QLatin1Char('/') + name;
    writeExclusively(path, text.toUtf8());
    return path;
}

void removeWrittenPreviews()
{
    for (const QString &path : std::as_const(writtenPages()))
        QFile::remove(path);
    writtenPages().clear();
}

void removeLeftoverPreviews(const QString &folder, const QDateTime &before)
{
    const QFileInfoList pages = QDir(folder).entryInfoList({QStringLiteral("*.html")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &page : pages) {
        if (page.lastModified() < before)
            QFile::remove(page.filePath());
    }
}

PreviewNotOpened::PreviewNotOpened(QUrl page)
    : std::runtime_error("no application opened " + page.toString().toStdString()), address(std::move(page))
{
}

std::function<QCoro::Task<>(const QString &page)> openPreview = [](QString page) -> QCoro::Task<> {
    const QString path = writePreviewFile(page, previewFolder());
    writtenPages().append(path);
    const QUrl address = QUrl::fromLocalFile(path);
    auto launching = launchUrl(address);
    if (!co_await std::move(launching))
        throw PreviewNotOpened(address);
};

void openPreviewFrom(QWidget *from, const AppStrings &strings, const QString &page)
{
    [](QPointer<QWidget> from, AppStrings strings, QString page) -> QCoro::Task<> {
        try {
            auto opening = openPreview(page);
            co_await std::move(opening);
        } catch (const PreviewNotOpened &e) {
            if (from)
                tellNotOpened(from, strings, e.address);
        } catch (...) {
        }
    }(from, strings, page);
}

} // namespace lumaroq
