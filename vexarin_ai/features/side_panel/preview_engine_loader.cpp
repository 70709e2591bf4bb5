#include "vexarin_ai/features/side_panel/preview_engine_loader.h"

#include "vexarin_ai/features/side_panel/preview_engine.h"

#include <QCoreApplication>
#include <QTimer>

namespace lumaroq {

namespace {

bool loaderStarted = false;

LateLibrary<PreviewEngine> &library()
{
    static LateLibrary<PreviewEngine> library(QStringLiteral("preview_engine"));
    return library;
}

} // namespace

PreviewEngineLoader::Options &PreviewEngineLoader::options()
{
    return library().options();
}

QString PreviewEngineLoader::besideTheProgram()
{
    return library().besideTheProgram();
}

PreviewEngine *PreviewEngineLoader::loadLibrary(const QString &path)
{
    return LateLibrary<PreviewEngine>::loadLibrary(path);
}

bool PreviewEngineLoader::started()
{
    return loaderStarted;
}

VexarinSharedFuture<PreviewEngine *> PreviewEngineLoader::shared()
{
    static VexarinSharedFuture<PreviewEngine *> engine = [] {
        loaderStarted = true;
        auto future = VexarinSharedFuture<PreviewEngine *>::pending();
        QTimer::singleShot(0, QCoreApplication::instance(), [future] {
            PreviewEngine *loaded = library().instance();
            future.complete(loaded && loaded->start() ? loaded : nullptr);
        });
        return future;
    }();
    return engine;
}

} // namespace lumaroq
