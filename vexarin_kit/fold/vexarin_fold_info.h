#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// How a folding device is held, as layouts need it.
enum class VexarinFoldPosture { closed, book, flat, unsupported };

QString toString(VexarinFoldPosture posture);

// The posture at one place of the UI, with the hinge (only when opened like a book) and the
// active cameras, both in the window's logical coordinates.
struct VexarinFoldInfo {
    VexarinFoldPosture posture = VexarinFoldPosture::unsupported;
    std::optional<QRectF> hinge;
    QList<QRectF> cameras;   // in the platform's order

    // What every place reports where the device does not fold.
    static const VexarinFoldInfo &unsupported();

    friend bool operator==(const VexarinFoldInfo &, const VexarinFoldInfo &) = default;
    QString toString() const;
};

size_t qHash(const VexarinFoldInfo &info, size_t seed = 0);
