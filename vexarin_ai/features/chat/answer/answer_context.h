#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

// Code opened in the side panel: the whole code, its language, whether the preview tab shows, and the title.
struct SidePanelRequest {
    QString code;
    std::optional<QString> language;
    bool preview = false;
    QString title;
};

// The ids of the answers whose source row shows every source. Shared by the views of one chat, so
// that the choice outlives the source rows and bubbles built again around it.
using ExpandedSources = std::shared_ptr<QSet<QString>>;

// What an answer's views get from above them. Optional collaborators are empty functions.
struct AnswerContext {
    std::function<void(const QUrl &)> openExternal;                 // empty: the platform's URL launcher
    std::function<void(const SidePanelRequest &)> openInPanel;      // empty: no side panel above the answer
    AppStrings strings = AppStrings();
    ExpandedSources expandedSources;                                // empty: each bubble keeps its own
};

} // namespace lumaroq
