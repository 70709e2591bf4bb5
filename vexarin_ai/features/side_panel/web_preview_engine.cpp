#include "vexarin_ai/features/side_panel/web_preview_engine.h"

#include "vexarin_ai/features/side_panel/preview_environment.h"
#include "vexarin_ai/features/side_panel/preview_web_page.h"

#include <QWebEngineView>

namespace lumaroq {

WebPreviewEngine::WebPreviewEngine(QObject *parent) : QObject(parent) {}

bool WebPreviewEngine::start()
{
    return PreviewEnvironment::shared() != nullptr;
}

QWidget *WebPreviewEngine::createView(const QString &page, std::function<void(const QUrl &)> toBrowser,
                                      QWidget *parent)
{
    PreviewEnvironment *environment = PreviewEnvironment::shared();
    if (!environment)
        return nullptr;
    const QUrl address = environment->addPage(page);
    auto *view = new QWebEngineView(parent);
    auto *webPage = new PreviewWebPage(environment->profile(), address, std::move(toBrowser), view);
    // The page goes before its address stops being served.
    QObject::connect(webPage, &QObject::destroyed, environment,
                     [environment, address] { environment->removePage(address); });
    view->setPage(webPage);
    webPage->watchInputOf(view);
    webPage->load(address);
    return view;
}

} // namespace lumaroq
