#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// A part of the window that layouts should avoid, as the provider publishes it beside the window's
// size: a camera cut-out or the fold of a half-opened device.
struct PlicoraDisplayFeature {
    enum class Type { cutout, fold };
    enum class State { unknown, flat, halfOpened };

    QRectF bounds;
    Type type = Type::cutout;
    State state = State::unknown;

    friend bool operator==(const PlicoraDisplayFeature &a, const PlicoraDisplayFeature &b)
    {
        return a.bounds == b.bounds && a.type == b.type && a.state == b.state;
    }
};

using PlicoraDisplayFeatures = QList<PlicoraDisplayFeature>;
