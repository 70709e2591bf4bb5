#include "vexarin_kit/fold/vexarin_fold_info.h"

#include <QHashFunctions>

QString toString(VexarinFoldPosture posture)
{
    switch (posture) {
    case VexarinFoldPosture::closed: return QStringLiteral("closed");
    case VexarinFoldPosture::book: return QStringLiteral("book");
    case VexarinFoldPosture::flat: return QStringLiteral("flat");
    case VexarinFoldPosture::unsupported: break;
    }
    return QStringLiteral("unsupported");
}

const VexarinFoldInfo &VexarinFoldInfo::unsupported()
{
    static const VexarinFoldInfo info;
    return info;
}

namespace {

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

size_t hashRect(const QRectF &r, size_t seed)
{
    return qHashMulti(seed, r.left(), r.top(), r.width(), r.height());
}

} // namespace

QString VexarinFoldInfo::toString() const
{
    return QStringLiteral("VexarinFoldInfo(%1, hinge: %2, cameras: %3)")
        .arg(::toString(posture), hinge ? rectText(*hinge) : QStringLiteral("none"))
        .arg(cameras.size());
}

size_t qHash(const VexarinFoldInfo &info, size_t seed)
{
    size_t h = qHashMulti(seed, static_cast<int>(info.posture), info.hinge.has_value());
    if (info.hinge)
        h = hashRect(*info.hinge, h);
    for (const QRectF &camera : info.cameras)
        h = hashRect(camera, h);
    return h;
}
