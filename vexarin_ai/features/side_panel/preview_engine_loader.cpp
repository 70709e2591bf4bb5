#include "vexarin_ai/features/side_panel/preview_engine_loader.h"

#include "vexarin_ai/features/side_panel/preview_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QTimer>

namespace lumaroq {

namespace {

Q_LOGGING_CATEGORY(lcPreviewEngine, "lumaroq.preview")

bool loaderStarted = false;

} // namespace

PreviewEngineLoader::Options &PreviewEngineLoader::options()
{
    static Options options;
    return options;
}

QString PreviewEngineLoader::besideTheProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/preview_engine"));
}

PreviewEngine *PreviewEngineLoader::loadLibrary(const QString &path)
{
    // The loader reads the library's metadata before it loads any of its code: a file that is no plugin of this
    // Qt is refused unrun. The instance lives until the process ends; the library is never unloaded.
    QPluginLoader loader(path);
    QObject *instance = loader.instance();
    if (!instance) {
        qCInfo(lcPreviewEngine) << "The preview's web engine could not be loaded; previews open in the browser:"
                                << loader.errorString();
        return nullptr;
    }
    auto *engine = qobject_cast<PreviewEngine *>(instance);
    if (!engine)
        qCWarning(lcPreviewEngine) << "The library" << path << "is not the preview's web engine";
    return engine;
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
            const Options &chosen = options();
            PreviewEngine *loaded = chosen.load(chosen.path.isEmpty() ? besideTheProgram() : chosen.path);
            future.complete(loaded && loaded->start() ? loaded : nullptr);
        });
        return future;
    }();
    return engine;
}

} // namespace lumaroq
