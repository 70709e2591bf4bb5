#include "vexarin_ai/api/assistant_paths.h"

#include "vexarin_kit/api/vexarin_api_client.h"

#include <QUrl>

namespace lumaroq {

QString assistantPathSegment(const QString &id)
{
    if (id.isEmpty() || id == u"." || id == u"..")
        throw VexarinArgumentError(QStringLiteral("id"),
                                   QStringLiteral("\"%1\" cannot name a resource in a path").arg(id));
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "!*'()"));
}

} // namespace lumaroq
