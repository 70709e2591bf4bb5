#pragma once

namespace lumaroq {

// The program's own URL scheme, from which previews load their page and the bundled libraries.
inline constexpr const char *kPreviewScheme = "vexarin-ai-app";

// Registers the scheme with the web engine and lets it share graphics contexts; both must happen before the
// application object exists, so the executable calls this first.
void registerPreviewScheme();

} // namespace lumaroq
