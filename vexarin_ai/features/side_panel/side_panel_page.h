#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"

#include <QWidget>

namespace lumaroq {

class SidePanelView;

// The side panel as a page of its own, for the narrow layout: the panel view over the whole page, whose close
// button, like Escape without modifiers, pops the page when its navigator can pop. Takes the keyboard focus when
// shown. The shell closes the panel once the page's push completes, however the page went.
//
// Key texts: "side-panel-page".
class SidePanelPage : public QWidget {
    Q_OBJECT
public:
    SidePanelPage(SidePanelController &panel, AnswerContext context, QWidget *parent = nullptr);

    SidePanelView *view() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void popPage();

    SidePanelView *m_view;
};

} // namespace lumaroq
