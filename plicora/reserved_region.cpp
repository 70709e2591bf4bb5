#include "plicora/reserved_region.h"

QString plicoraRectText(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom());
}

QString ReservedRegion::toString() const
{
    return QStringLiteral("ReservedRegion(") + ::toString(kind) + QStringLiteral(", ") + plicoraRectText(rect)
        + QStringLiteral(", active: ") + (active ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char(')');
}
