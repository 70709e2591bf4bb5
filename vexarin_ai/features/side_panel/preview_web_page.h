#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace lumaroq {

// The page of a preview: after its own first load it follows previewNavigation (links to the web go to the
// browser instead), hands every new-window request to the browser without opening a window, and refuses every
// permission and feature request (camera, microphone, location, notifications, full screen, file choosers,
// file-system access, protocol handlers, quotas, client certificates) at once, without asking the user.
class PreviewWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // toBrowser is handed every address that the page asks to open outside; it decides itself whether to.
    PreviewWebPage(QWebEngineProfile *profile, QUrl own, std::function<void(const QUrl &)> toBrowser,
                   QObject *parent = nullptr);

    const QUrl &own() const { return m_own; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    QUrl m_own;
    std::function<void(const QUrl &)> m_toBrowser;
    bool m_loadedOwn = false;
};

} // namespace lumaroq
