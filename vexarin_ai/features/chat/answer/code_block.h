#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/answer/copied_state.h"
#include "vexarin_ai/features/chat/answer/highlight_spans.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QScrollArea;

namespace lumaroq {

// Writes code to the clipboard; false when the write failed. Program-wide, replaceable by tests.
extern std::function<bool(const QString &)> writeCodeToClipboard;

// A framed block of code: a header with the language, Preview (HTML, SVG, Mermaid), open in the side panel (only
// with one above it), a wrap switch and Copy with a two-second copied state; the body highlighted, scrolling
// sideways unless wrapped; code of more than 24 lines folded to its first 24 until unfolded. The body shows plain
// text until the highlighter's spans arrive; a folded block highlights and lays out only its shown lines.
class CodeBlock : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFoldedLines = 24;

    CodeBlock(const QString &code, const std::optional<QString> &language, const MarkdownStyleSheet &style,
              const AnswerContext &context, QWidget *parent = nullptr);

    const QString &code() const { return m_code; }
    const std::optional<QString> &language() const { return m_language; }
    // A streamed block grows: keeps the state and highlights again.
    void setCode(const QString &code);

    bool copied() const { return m_copied.on(); }
    bool wrap() const { return m_wrap; }
    bool expanded() const { return m_expanded; }
    // The code the body shows now.
    QString shownText() const;
    // Whether the body shows highlighted spans (not the plain placeholder).
    bool highlighted() const { return m_highlighted; }

signals:
    void highlightedChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineCount() const;
    bool folded() const { return !m_expanded && lineCount() > kFoldedLines; }
    void rebuild();
    void showBody();
    void requestHighlight();
    void copy();
    void openInPanel(bool preview);
    void preview();

    QString m_code;
    std::optional<QString> m_language;
    MarkdownStyleSheet m_style;
    AnswerContext m_context;
    bool m_wrap = false;
    bool m_expanded = false;
    bool m_highlighted = false;
    bool m_highlighting = false; // a request is out
    CopiedState m_copied;
    QList<CodeRun> m_runs;       // the last highlighted shown text
    QString m_runsText;

    QLabel *m_label = nullptr;
    QPushButton *m_preview = nullptr;
    QToolButton *m_panel = nullptr;
    QToolButton *m_wrapButton = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_fold = nullptr;
    QScrollArea *m_scroll = nullptr;
    class Body;
    Body *m_body = nullptr;
    QWidget *m_header = nullptr;
};

} // namespace lumaroq
