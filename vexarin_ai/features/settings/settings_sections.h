#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QList>
#include <QString>

namespace lumaroq {

class AppStrings;
struct SettingsContext;

// The settings' sections, in the order the page lists them.
enum class SettingsSection { account, assistant, appearance, desktop, desktopBridge };

// The section's name as it appears in key texts ("account", …, "desktopBridge").
QString settingsSectionName(SettingsSection section);
QString settingsSectionLabel(const AppStrings &strings, SettingsSection section);
LineIcon settingsSectionIcon(SettingsSection section);

// The sections present, in order: Desktop only when there is a desktop integration or an updater,
// Desktop bridge only while a device service is provided.
QList<SettingsSection> settingsSectionsOf(const SettingsContext &context);

} // namespace lumaroq
