#pragma once

#include "vexarin_ai/features/side_panel/preview_engine.h"

#include <QObject>

namespace lumaroq {

// The preview's engine over the shared PreviewEnvironment: each view a QWebEngineView with a PreviewWebPage of its
// own, whose page is served until the view's page is gone. The library preview_engine offers it to the
// application; the web tests and the gallery make it themselves.
class WebPreviewEngine : public QObject, public PreviewEngine {
    Q_OBJECT
    Q_INTERFACES(lumaroq::PreviewEngine)
public:
    explicit WebPreviewEngine(QObject *parent = nullptr);

    bool start() override;
    QWidget *createView(const QString &page, std::function<void(const QUrl &)> toBrowser, QWidget *parent) override;
};

} // namespace lumaroq
