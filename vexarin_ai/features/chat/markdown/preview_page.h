#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

// The page that previews code of the language: HTML as it is (or behind a doctype line), SVG centred on a page,
// Mermaid drawn by its library loaded at view time; none for other languages and for no language.
std::optional<QString> previewPage(const QString &code, const std::optional<QString> &language);

} // namespace lumaroq
