#include "vexarin_ai/features/side_panel/preview_scheme.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace lumaroq {

void registerPreviewScheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kPreviewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that a page's permission requests reach the page's refusal hook instead of failing unseen;
    // no local access, so a page cannot reach files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace lumaroq

#if defined(__SANITIZE_ADDRESS__)
// The browser engine's own code frees some objects with a size other than the one they were made with; under
// our sanitizer build that would end every process that shows a preview. Our code keeps the other checks.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
