#pragma once

#include "platform/late_library/late_library.h"
#include "vexarin_ai/features/side_panel/preview_engine.h"
#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QString>

namespace lumaroq {

// The preview's web engine of this process: its library (preview_engine in data/, a LateLibrary) loaded and its
// engine started at the first call of shared(), once; until then nothing of the engine is in the process. A library
// that is missing, is no engine of ours or cannot start gives none, remembered: it is not tried again, and every
// preview shows its fallback.
class PreviewEngineLoader {
public:
    // What tests replace before the first use; an empty path is preview_engine in data/ beside the program.
    using Options = LateLibrary<PreviewEngine>::Options;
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
