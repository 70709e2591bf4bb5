#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace lumaroq {

class PreviewEngine;

// A page that the assistant wrote, shown in a sandboxed web view of the preview's engine (PreviewEngineLoader):
// a progress ring until the engine is there, then the page served from memory (scripts on), or the fallback when
// there is no engine. A link that the user clicks in the page (or reaches with Tab and opens with Enter) goes to the
// context's link opener, only an http or https one with a host, and only when the user could see it at the address it
// had when they came to it (PreviewWebPage); nothing else the page does sends an address out.
//
// Key texts: "sandboxed-preview", "preview-progress", "preview-web-view" (and the fallback's).
class SandboxedPreview : public QWidget {
    Q_OBJECT
public:
    SandboxedPreview(QString page, AnswerContext context, QWidget *parent = nullptr);

    const QString &page() const { return m_page; }
    // The engine's web view once it is made, else null.
    QWidget *webView() const { return m_view; }
    // The fallback once shown, else null.
    QWidget *fallback() const { return m_fallback; }
    bool ready() const { return m_view || m_fallback; }

signals:
    // The engine is there, or is known to be none.
    void readyChanged();

private:
    QCoro::Task<> waitForEngine();
    void build(PreviewEngine *engine);
    void toBrowser(const QUrl &address);

    QString m_page;
    AnswerContext m_context;
    QWidget *m_progress = nullptr;
    QWidget *m_view = nullptr;
    QWidget *m_fallback = nullptr;
};

// Makes previewViewFactory build sandboxed previews.
void installSandboxedPreview();

} // namespace lumaroq
