#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"

#include <QPointer>
#include <QWidget>

namespace lumaroq {

class SidePanelView;

// The chat area and the side panel side by side: the child alone over the whole width while the panel is closed,
// else the child, a 7-pixel divider and the panel as wide as panelWidth gives for this widget's width. Dragging
// the divider sets the panel's fraction from the width as drawn, so a stored fraction that the clamps override is
// corrected by the first drag. Takes ownership of the child.
//
// Key texts: "panel-divider" (and the panel view's).
class SidePanelSplit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDividerWidth = 7;

    SidePanelSplit(SidePanelController &panel, QWidget *child, AnswerContext context, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QWidget *divider() const { return m_divider; }
    // The panel while it shows, else null.
    SidePanelView *panelView() const { return m_view; }

    // One horizontal drag step of the divider, dx pixels to the right.
    void dragDivider(qreal dx);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void place();

    QPointer<SidePanelController> m_panel;
    AnswerContext m_context;
    QWidget *m_child;
    QWidget *m_divider;
    QPointer<SidePanelView> m_view;
};

} // namespace lumaroq
