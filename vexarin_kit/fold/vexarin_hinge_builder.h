#pragma once

#include "plicora/duo_media_query.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

// A box that hands its content the hinge in its own coordinates: the builder function runs
// whenever the box's size, the posture or the box's place in the window changes, and receives
// the part of the hinge that lies inside the box (none without a hinge, when the hinge misses the
// box, or when the box sits in a scrolling area and so has no bounded size).
class VexarinHingeBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<void(VexarinHingeBuilder &box, QSizeF constraints, std::optional<QRectF> hinge)>;

    // The query may be null (no provider above: no hinge, ever).
    VexarinHingeBuilder(const DuoMediaQuery *query, Builder builder, QWidget *parent = nullptr);

    // What the builder function last received.
    std::optional<QRectF> localHinge() const { return m_lastHinge; }
    // The box's top-left corner in the window, as last taken.
    QPoint origin() const { return m_origin; }

    // The hinge (in window coordinates) moved into a box at origin with the given greatest size;
    // infinite sizes give none.
    static std::optional<QRectF> localHingeFor(const std::optional<QRectF> &hinge, QPointF origin, QSizeF constraints);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void scheduleOriginCheck();
    void checkOrigin();
    QSizeF constraints() const;

    QPointer<const DuoMediaQuery> m_query;   // a provider that went away leaves no hinge
    Builder m_builder;
    QPoint m_origin;
    bool m_built = false;
    bool m_checkScheduled = false;
    QSizeF m_lastConstraints;
    std::optional<QRectF> m_lastHinge;
};
