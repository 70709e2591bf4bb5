#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

// One piece of code shown in the side panel: its title, the language its fence named and the code.
struct SidePanelContent {
    QString title;
    std::optional<QString> language;
    QString code;

    // The preview page of the code (HTML, SVG or Mermaid), none for code that cannot be previewed.
    std::optional<QString> page() const;

    bool operator==(const SidePanelContent &) const = default;
};

} // namespace lumaroq
