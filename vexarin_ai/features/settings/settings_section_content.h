#pragma once

#include "vexarin_ai/features/settings/settings_context.h"
#include "vexarin_ai/features/settings/settings_sections.h"

#include <QWidget>

namespace lumaroq {

// One section's content, stretched to the width it is given: the account, the assistant's settings
// and notes, the theme, the desktop cards or the desktop bridge's view. The bridge's view goes with
// the device service it shows.
//
// Key text: "settings-content-" followed by the section's name.
class SettingsSectionContent : public QWidget {
    Q_OBJECT
public:
    SettingsSectionContent(SettingsSection section, const SettingsContext &context, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }

private:
    SettingsSection m_section;
};

} // namespace lumaroq
