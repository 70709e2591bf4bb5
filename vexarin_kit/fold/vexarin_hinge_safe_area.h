#pragma once

#include "vexarin_kit/fold/vexarin_hinge_builder.h"

#include "plicora/duo_media_query.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

// Where content goes beside the hinge: the side with more room.
enum class VexarinHingeSide { larger };

// Keeps its child off the hinge of a device opened like a book by leaving the hinge's side of the
// box empty; on every other screen the child fills the box.
class VexarinHingeSafeArea : public QWidget {
    Q_OBJECT
public:
    // The query may be null (no provider above).
    VexarinHingeSafeArea(QWidget *child, const DuoMediaQuery *query, VexarinHingeSide side = VexarinHingeSide::larger,
                         QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    VexarinHingeSide side() const { return m_side; }
    // The empty bands now in force.
    QMargins insets() const;

    // The empty bands for a box of the given size and the hinge in the box's coordinates.
    static QMarginsF insetsFor(QSizeF size, const std::optional<QRectF> &hinge, Qt::LayoutDirection direction);

private:
    QWidget *m_child = nullptr;
    VexarinHingeSide m_side;
    VexarinHingeBuilder *m_box = nullptr;
};
