#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/answer/copied_state.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QToolButton;
class QVariantAnimation;

namespace lumaroq {

class OneLineLabel;

// A tab of the side panel: a small label in the house shape (cut 8), filled faintly and drawn in the primary
// colour while selected, outlined in the outline-variant colour otherwise; changes fade over 200 ms. Checkable,
// so that assistive tools read its selected state.
class PanelTabChip : public QAbstractButton {
    Q_OBJECT
public:
    PanelTabChip(const QString &label, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A tap only asks: the owner sets the selection from the controller.
    void nextCheckState() override { }

private:
    QVariantAnimation *m_fade;
    qreal m_shown = 0; // 0 unselected … 1 selected
};

// The side panel's header: a code icon, the title, Copy (two seconds of "Copied" after each copy), Save as file,
// Open in browser (previewable code only) and Close; under them the Code and Preview tabs while the code can be
// previewed. The copied state belongs to this header: it ends with it.
//
// Key texts: "panel-title", "panel-copy", "panel-save", "panel-browser", "panel-close", "panel-tab-code",
// "panel-tab-preview".
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    PanelHeader(SidePanelController &panel, std::function<void()> closeAction, AnswerContext context,
                QWidget *parent = nullptr);

    // Shows the controller's content and tab; call on every change of the controller.
    void refresh();
    bool copied() const { return m_copied.on(); }

private:
    void copy();
    QCoro::Task<> save();
    void updateCopy();

    SidePanelController &m_panel;
    std::function<void()> m_close;
    AnswerContext m_context;
    CopiedState m_copied;

    OneLineLabel *m_title;
    QToolButton *m_copy;
    QToolButton *m_save;
    QToolButton *m_browser;
    QToolButton *m_closeButton;
    QWidget *m_tabs;
    PanelTabChip *m_codeTab;
    PanelTabChip *m_previewTab;
};

} // namespace lumaroq
