#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace lumaroq {

// The web engine's side of the preview. It lives in a library of its own (preview_engine in data/, beside the
// application library) that PreviewEngineLoader loads when the first preview opens, so that a program that shows
// no preview never loads the browser engine, Qt Quick or the graphics driver. Only Qt's types cross it; the
// house widgets around the view (progress, fallback) stay in the application.
class PreviewEngine {
public:
    virtual ~PreviewEngine() = default;

    // Starts the engine at the first call: whether previews can be shown here. False when the engine is not
    // installed or cannot start; that is remembered, and later calls give the same without trying again.
    virtual bool start() = 0;

    // A web view of the page, served from memory with scripts on, for as long as the view lives; the address of a link
    // that the user chose in the page is handed to toBrowser, which decides itself whether to open it. Only after
    // start() gave true; null when no view can be made.
    virtual QWidget *createView(const QString &page, std::function<void(const QUrl &)> toBrowser, QWidget *parent) = 0;
};

} // namespace lumaroq

// The version goes up whenever the interface changes, so that a stale library is refused rather than misread.
#define LumaroqPreviewEngine_iid "org.lumaroq.PreviewEngine/1"
Q_DECLARE_INTERFACE(lumaroq::PreviewEngine, LumaroqPreviewEngine_iid)
