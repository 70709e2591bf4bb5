#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QString>

#include <functional>

namespace lumaroq {

class PreviewEngine;

// The preview's web engine of this process: its library loaded and its engine started at the first call of
// shared(), once; until then nothing of the engine is in the process. A library that is missing, is no engine of
// ours or cannot start gives none, remembered: it is not tried again, and every preview shows its fallback.
class PreviewEngineLoader {
public:
    // What tests replace before the first use.
    struct Options {
        // The library, as QPluginLoader takes it (its suffix may be left out). Empty: preview_engine in the folder
        // data/ beside the program, where the application library is, in the build folder as when installed.
        QString path;
        // Loads the library at the path; tests hand in an engine of their own.
        std::function<PreviewEngine *(const QString &path)> load = loadLibrary;
    };
    static Options &options();

    // The engine, or null when none can be had; completes after the caller has returned, so that it shows its
    // progress first and every caller is called back the same way.
    static VexarinSharedFuture<PreviewEngine *> shared();
    // Whether shared() was called in this process.
    static bool started();

    // preview_engine in data/ beside the program.
    static QString besideTheProgram();
    // The engine of the library at the path; null, with the reason logged, when it cannot be loaded or is not an
    // engine of this interface.
    static PreviewEngine *loadLibrary(const QString &path);
};

} // namespace lumaroq
