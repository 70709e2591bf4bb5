#include "vexarin_kit/fold/vexarin_hinge_safe_area.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

// Bands are rounded outwards, so that no pixel of the child lies on the hinge.
QMargins roundedOut(const QMarginsF &m)
{
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                    int(std::ceil(m.bottom())));
}

} // namespace

VexarinHingeSafeArea::VexarinHingeSafeArea(QWidget *child, const DuoMediaQuery *query, VexarinHingeSide side,
                                           QWidget *parent)
    : QWidget(parent), m_child(child), m_side(side)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    m_box = new VexarinHingeBuilder(
        query,
        [this](VexarinHingeBuilder &box, QSizeF constraints, std::optional<QRectF> hinge) {
            if (box.layout())
                box.layout()->setContentsMargins(roundedOut(insetsFor(constraints, hinge, layoutDirection())));
        },
        this);
    m_box->setLayout(inner);
    if (m_child)
        inner->addWidget(m_child);
    outer->addWidget(m_box);
}

QMargins VexarinHingeSafeArea::insets() const
{
    return m_box->layout()->contentsMargins();
}

QMarginsF VexarinHingeSafeArea::insetsFor(QSizeF size, const std::optional<QRectF> &hinge, Qt::LayoutDirection direction)
{
    if (!hinge)
        return {};
    const QRectF &h = *hinge;
    const qreal W = size.width();
    const qreal H = size.height();
    if (h.width() > h.height()) {
        // An upper and a lower part.
        if (h.top() >= H - h.bottom())
            return QMarginsF(0, 0, 0, H - h.top());
        return QMarginsF(0, h.bottom(), 0, 0);
    }
    // A left and a right part; with equal room the content goes where reading starts.
    const qreal left = h.left();
    const qreal right = W - h.right();
    const bool goLeft = left == right ? direction != Qt::RightToLeft : left > right;
    if (goLeft)
        return QMarginsF(0, 0, W - h.left(), 0);
    return QMarginsF(h.right(), 0, 0, 0);
}
