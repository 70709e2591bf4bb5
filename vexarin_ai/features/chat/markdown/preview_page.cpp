#include "vexarin_ai/features/chat/markdown/preview_page.h"

namespace lumaroq {

std::optional<QString> previewPage(const QString &code, const std::optional<QString> &language)
{
    if (!language)
        return std::nullopt;
    const QString lang = language->toLower();
    if (lang == QLatin1String("html") || lang == QLatin1String("htm")) {
        if (code.contains(QLatin1String("<html")) || code.contains(QLatin1String("<!DOCTYPE")))
            return code;
        return QStringLiteral("<!doctype html><meta charset=\"utf-8\">\n") + code;
    }
    if (lang == QLatin1String("svg")) {
        return QStringLiteral("<!doctype html><meta charset=\"utf-8\"><body style=\"margin:0;display:grid;"
                              "place-items:center;min-height:100vh\">")
            + code + QStringLiteral("</body>");
    }
    if (lang == QLatin1String("mermaid")) {
        QString escaped = code;
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        return QStringLiteral("<!doctype html><meta charset=\"utf-8\"><body style=\"font-family:sans-serif;"
                              "padding:24px\"><pre class=\"mermaid\">")
            + escaped + QStringLiteral("</pre><script src=\"") + QLatin1String(kMermaidScriptAddress)
            + QStringLiteral("\"></script><script>mermaid.initialize({startOnLoad:true});</script></body>");
    }
    return std::nullopt;
}

} // namespace lumaroq
