#pragma once

#include "vexarin_ai/features/settings/settings_context.h"
#include "vexarin_ai/features/settings/settings_sections.h"
#include "vexarin_ai/ui/page_frame.h"

namespace lumaroq {

// One settings section as a page of its own (the narrow layout): an app bar titled with the
// section's label over the section's content within the readable width. It stays open until the
// user leaves it, whatever the window's width does meanwhile.
//
// Key texts: "settings-section-page", "settings-section-back", "settings-section-title".
class SettingsSectionPage : public PageFrame {
    Q_OBJECT
public:
    SettingsSectionPage(SettingsSection section, SettingsContext context, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }

private:
    SettingsSection m_section;
};

} // namespace lumaroq
