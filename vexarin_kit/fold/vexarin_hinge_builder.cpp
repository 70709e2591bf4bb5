#include "vexarin_kit/fold/vexarin_hinge_builder.h"

#include "vexarin_kit/fold/vexarin_fold.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <limits>

VexarinHingeBuilder::VexarinHingeBuilder(const DuoMediaQuery *query, Builder builder, QWidget *parent)
    : QWidget(parent), m_query(query), m_builder(std::move(builder))
{
    VexarinFold::watch(query, this, [this] { build(); });
    build();
}

std::optional<QRectF> VexarinHingeBuilder::localHingeFor(const std::optional<QRectF> &hinge, QPointF origin,
                                                         QSizeF constraints)
{
    if (!hinge || !std::isfinite(constraints.width()) || !std::isfinite(constraints.height()))
        return std::nullopt;
    const QRectF bounds(QPointF(0, 0), constraints);
    const QRectF local = hinge->translated(-origin);
    const QRectF shared = bounds.intersected(local);
    if (shared.width() <= 0 || shared.height() <= 0)
        return std::nullopt;
    return shared;
}

QSizeF VexarinHingeBuilder::constraints() const
{
    // Inside a scrolling area the content may grow without bound in each direction that scrolls.
    constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();
    QSizeF size = this->size();
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (!area || area->viewport() != w)
            continue;
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            size.setWidth(unbounded);
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            size.setHeight(unbounded);
    }
    return size;
}

void VexarinHingeBuilder::build()
{
    const VexarinFoldInfo info = VexarinFold::of(m_query.data());
    if (info.hinge)
        scheduleOriginCheck();
    const QSizeF constraints = this->constraints();
    const std::optional<QRectF> hinge = localHingeFor(info.hinge, m_origin, constraints);
    if (m_built && constraints == m_lastConstraints && hinge == m_lastHinge)
        return;
    m_built = true;
    m_lastConstraints = constraints;
    m_lastHinge = hinge;
    if (m_builder)
        m_builder(*this, constraints, hinge);
}

void VexarinHingeBuilder::scheduleOriginCheck()
{
    if (m_checkScheduled)
        return;
    m_checkScheduled = true;
    // After the pending layout has placed the box.
    QTimer::singleShot(0, this, [this] {
        m_checkScheduled = false;
        checkOrigin();
    });
}

void VexarinHingeBuilder::checkOrigin()
{
    // The regions are in the window's coordinates, so the box's place is taken in the window too.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    if (origin == m_origin)
        return;
    m_origin = origin;
    build();
}

void VexarinHingeBuilder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    build();
}

void VexarinHingeBuilder::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (VexarinFold::of(m_query.data()).hinge)
        scheduleOriginCheck();
}

bool VexarinHingeBuilder::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A new parent may put the box into (or out of) a scrolling area, and elsewhere in the window.
    if (event->type() == QEvent::ParentChange)
        build();
    return handled;
}

void VexarinHingeBuilder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    build();
}
