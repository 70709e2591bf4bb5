#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace lumaroq {

// Code opened in the side panel: the whole code, its language, whether the preview tab shows, and the title.
struct SidePanelRequest {
    QString code;
    std::optional<QString> language;
    bool preview = false;
    QString title;
};

// What an answer's views get from above them. Optional collaborators are empty functions.
struct AnswerContext {
    std::function<void(const QUrl &)> openExternal;                 // empty: the platform's URL launcher
    std::function<void(const SidePanelRequest &)> openInPanel;      // empty: no side panel above the answer
    AppStrings strings = AppStrings();
};

} // namespace lumaroq
