#pragma once

#include <QUrl>

#include <optional>

namespace lumaroq {

enum class PreviewNavigation {
    stay,    // the web view follows it
    browser, // opened in the default browser instead
    block,   // refused
};

// Where a navigation of a preview goes: frames inside the page stay; in the main frame "about" addresses stay,
// http and https addresses with a host go to the browser, and everything else (no address, data, file, custom
// schemes) is refused.
PreviewNavigation previewNavigation(const std::optional<QUrl> &address, bool mainFrame);

} // namespace lumaroq
