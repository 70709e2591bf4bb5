#include "vexarin_ai/features/side_panel/preview_web_page.h"

#include "vexarin_ai/features/side_panel/preview_navigation.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineClientCertificateSelection>

namespace lumaroq {

PreviewWebPage::PreviewWebPage(QWebEngineProfile *profile, QUrl own, std::function<void(const QUrl &)> toBrowser,
                               QObject *parent)
    : QWebEnginePage(profile, parent), m_own(std::move(own)), m_toBrowser(std::move(toBrowser))
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // Not opening the request in a page is what keeps the window from being made.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        if (m_toBrowser)
            m_toBrowser(request.requestedUrl());
    });
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Only the page's own first load comes from the program's scheme; after that the policy governs.
    if (isMainFrame && !m_loadedOwn && url == m_own) {
        m_loadedOwn = true;
        return true;
    }
    switch (previewNavigation(url, isMainFrame)) {
    case PreviewNavigation::stay:
        return true;
    case PreviewNavigation::browser:
        if (m_toBrowser)
            m_toBrowser(url);
        return false;
    case PreviewNavigation::block:
        return false;
    }
    return false;
}

QWebEnginePage *PreviewWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList PreviewWebPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

} // namespace lumaroq
