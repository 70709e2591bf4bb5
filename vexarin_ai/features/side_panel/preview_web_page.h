#pragma once

#include "vexarin_ai/features/side_panel/preview_link_gate.h"

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace lumaroq {

// The page of a preview: after its own first load it follows previewNavigation, and refuses every permission
// and feature request (camera, microphone, location, notifications, full screen, file choosers, file-system
// access, protocol handlers, quotas, client certificates) at once, without asking the user. It never makes a
// window.
//
// Only the user's own hand sends an address outside: the link that the user clicked with the primary button, or
// chose with Enter after moving the focus to it with Tab, is handed to the browser at its own address, once, be it
// the link's navigation or a window it asks for (PreviewLinkGate), and only when the user could see that link and
// it kept the address it had when the pointer (or the focus) came to it (previewSeenLinkScript, which the page
// asks after refusing the navigation itself; its answer counts only while the gate's choice lasts). Anything else
// the page asks for (a script's navigation, a refresh, a form, a window, another address after the user's click, a
// link nobody sees laid over a button, a link readdressed under the pointer) is refused. The user's clicks and keys
// are seen through watchInputOf, the link under the pointer through the engine's linkHovered.
class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // toBrowser is handed the addresses that the user's hand lets out; it decides itself whether to open them.
    PreviewWebPage(QWebEngineProfile *profile, QUrl own, std::function<void(const QUrl &)> toBrowser,
                   QObject *parent = nullptr, PreviewLinkGate::Options gate = {});

    const QUrl &own() const { return m_own; }

    // Watches the user's clicks and keys on the view that shows this page (and on the widgets the engine draws
    // into inside it, made later).
    void watchInputOf(QWidget *view);

signals:
    // The gate let the address out and the page's own script is asked whether the user saw the link; the address
    // goes to toBrowser on its answer.
    void chosenLinkAsked(const QUrl &address);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openIfSeen(const QUrl &address, const PreviewLinkChoice &choice);

    QUrl m_own;
    std::function<void(const QUrl &)> m_toBrowser;
    bool m_loadedOwn = false;
    PreviewLinkGate m_gate;
};

} // namespace lumaroq
