#include "platform/private_temp_folder/private_temp_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq {

QString privateTempFolder(const QString &stem)
{
    // In the shared temporary folder every user may create names: the folder carries the user's id and is
    // trusted only when it is the user's own, not a link, and closed to everyone else.
    const QString path = QDir::tempPath() + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(path).toStdString());
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(path).toStdString());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw std::runtime_error(QStringLiteral("%1 is not a private folder of this user").arg(path).toStdString());
    return path;
}

} // namespace lumaroq
