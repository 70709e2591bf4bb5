#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

// Where a Mermaid preview page loads the library (version 11.4.1) from: the program's own address for it, never a
// network; the program serves it from its resources, and a page written to a file gets it beside the file.
inline constexpr const char *kMermaidScriptAddress = "vexarin-ai-app://resources/mermaid.min.js";
inline constexpr const char *kMermaidScriptResource = ":/vexarin_ai/js/mermaid.min.js";

// The page that previews code of the language: HTML as it is (or behind a doctype line), SVG centred on a page,
// Mermaid drawn by the program's copy of its library; none for other languages and for no language.
std::optional<QString> previewPage(const QString &code, const std::optional<QString> &language);

} // namespace lumaroq
