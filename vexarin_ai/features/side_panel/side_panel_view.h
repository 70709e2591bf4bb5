#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTextEdit;
class QVBoxLayout;

namespace lumaroq {

class PanelHeader;

// The side panel: its header, a hairline, and the code (highlighted, read-only, selectable, not wrapped) or the
// preview that previewViewFactory builds. Follows the controller; shows nothing while it has no content. The
// preview lives only while the preview tab shows: switching to the code and back starts the page anew, and
// another page gets a fresh view.
//
// Key texts: "side-panel", "panel-code", "panel-preview".
class SidePanelView : public QWidget {
    Q_OBJECT
public:
    SidePanelView(SidePanelController &panel, std::function<void()> closeAction, AnswerContext context,
                  QWidget *parent = nullptr);

    PanelHeader *header() const { return m_header; }
    QTextEdit *codeView() const { return m_code; }
    // The subtree of the preview while it shows, else null.
    QWidget *preview() const { return m_preview; }
    // Whether the code view shows the highlighter's colours (not the plain text it shows first).
    bool highlighted() const { return m_highlighted; }

signals:
    void highlightedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void showCode(const SidePanelContent &content);
    void requestHighlight();
    void restyleCode();

    QPointer<SidePanelController> m_panel;
    std::function<void()> m_close;
    AnswerContext m_context;

    QVBoxLayout *m_column = nullptr;
    PanelHeader *m_header = nullptr; // a child, made while there is content
    QWidget *m_line = nullptr;
    QTextEdit *m_code = nullptr;
    QPointer<QWidget> m_preview;
    QString m_previewPage;
    std::optional<SidePanelContent> m_shownCode;
    bool m_highlighted = false;
    bool m_highlighting = false;
};

} // namespace lumaroq
