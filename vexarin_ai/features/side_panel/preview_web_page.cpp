#include "vexarin_ai/features/side_panel/preview_web_page.h"

#include "vexarin_ai/features/side_panel/preview_navigation.h"
#include "vexarin_ai/features/side_panel/preview_seen_link.h"
#include "vexarin_ai/ui/external_link.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineClientCertificateSelection>

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEngineScriptCollection>
#include <QWidget>

namespace lumaroq {

PreviewWebPage::PreviewWebPage(QWebEngineProfile *profile, QUrl own, std::function<void(const QUrl &)> toBrowser,
                               QObject *parent, PreviewLinkGate::Options gate)
    : QWebEnginePage(profile, parent), m_own(std::move(own)), m_toBrowser(std::move(toBrowser)),
      m_gate(std::move(gate))
{
    scripts().insert(previewSeenLinkScript());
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
    // Not opening the request in a page is what keeps the window from being made. Scripts may not open windows
    // (the profile's settings), so the engine asks only for windows that came with a user's input; the gate lets
    // out only the address of the link that the user chose, once.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        const QUrl address = request.requestedUrl();
        if (!request.isUserInitiated() || !externalTarget(address))
            return;
        if (const auto choice = m_gate.take(address))
            openIfSeen(address, *choice);
    });
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString &url) { m_gate.linkReported(url); });
}

void PreviewWebPage::watchInputOf(QWidget *view)
{
    view->installEventFilter(this);
    for (QWidget *child : view->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool PreviewWebPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // The engine draws into a widget of its own that it makes inside the view when the page first shows.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
        break;
    case QEvent::MouseMove:
        m_gate.pointerMoved();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_gate.buttonPressed(static_cast<QMouseEvent *>(event)->button());
        break;
    case QEvent::MouseButtonRelease:
        m_gate.buttonReleased(static_cast<QMouseEvent *>(event)->button());
        break;
    case QEvent::KeyPress:
        m_gate.keyPressed(static_cast<QKeyEvent *>(event)->key());
        break;
    default:
        break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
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
        // A script setting the address or a refresh tag arrives as a link too; only the link the user chose passes.
        if (type == NavigationTypeLinkClicked)
            if (const auto choice = m_gate.take(url))
                openIfSeen(url, *choice);
        return false;
    case PreviewNavigation::block:
        return false;
    }
    return false;
}

void PreviewWebPage::openIfSeen(const QUrl &address, const PreviewLinkChoice &choice)
{
    if (!m_toBrowser)
        return;
    emit chosenLinkAsked(address);
    // The navigation must be answered at once, and it is refused anyway: the browser opens on the page's answer.
    QPointer<PreviewWebPage> self(this);
    runJavaScript(previewChosenLinkQuestion(choice.by), QWebEngineScript::ApplicationWorld,
                  [self, address, choice](const QVariant &answer) {
                      // No answer (the page went, the script failed) opens nothing, nor does a late one, which the
                      // user would not connect with their click any more.
                      if (!self || !self->m_gate.lasts(choice) || answer.typeId() != QMetaType::QString
                          || QUrl(answer.toString()) != address)
                          return;
                      self->m_toBrowser(address);
                  });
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
