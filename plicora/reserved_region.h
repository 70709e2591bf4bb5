#pragma once

#include "plicora/plicora_enums.h"

#include <QRectF>
#include <QString>

// A part of the screen that content should keep clear of: the hinge's strip or a camera.
struct ReservedRegion {
    ReservedRegionKind kind = ReservedRegionKind::unknown;
    QRectF rect;   // in the window's logical coordinates
    bool active = false;

    friend bool operator==(const ReservedRegion &a, const ReservedRegion &b)
    {
        return a.kind == b.kind && a.rect == b.rect && a.active == b.active;
    }
    QString toString() const;
};

// A rectangle's text form in the package's texts: (left, top, right, bottom).
QString plicoraRectText(const QRectF &rect);
