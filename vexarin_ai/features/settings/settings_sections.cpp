#include "vexarin_ai/features/settings/settings_sections.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/settings/settings_context.h"
#include "vexarin_ai/l10n/app_strings.h"

namespace lumaroq {

QString settingsSectionName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::account:
        return QStringLiteral("account");
    case SettingsSection::assistant:
        return QStringLiteral("assistant");
    case SettingsSection::appearance:
        return QStringLiteral("appearance");
    case SettingsSection::desktop:
        return QStringLiteral("desktop");
    case SettingsSection::desktopBridge:
        break;
    }
    return QStringLiteral("desktopBridge");
}

QString settingsSectionLabel(const AppStrings &strings, SettingsSection section)
{
    switch (section) {
    case SettingsSection::account:
        return strings.account();
    case SettingsSection::assistant:
        return strings.settingsAssistant();
    case SettingsSection::appearance:
        return strings.settingsAppearance();
    case SettingsSection::desktop:
        return strings.desktopTitle();
    case SettingsSection::desktopBridge:
        break;
    }
    return strings.desktopBridge();
}

LineIcon settingsSectionIcon(SettingsSection section)
{
    switch (section) {
    case SettingsSection::account:
        return LineIcon::Person;
    case SettingsSection::assistant:
        return LineIcon::Sparkle;
    case SettingsSection::appearance:
        return LineIcon::Palette;
    case SettingsSection::desktop:
        return LineIcon::Desktop;
    case SettingsSection::desktopBridge:
        break;
    }
    return LineIcon::Computer;
}

QList<SettingsSection> settingsSectionsOf(const SettingsContext &context)
{
    QList<SettingsSection> sections {SettingsSection::account, SettingsSection::assistant, SettingsSection::appearance};
    if (context.services.desktop() || context.services.updater())
        sections.append(SettingsSection::desktop);
    if (context.device)
        sections.append(SettingsSection::desktopBridge);
    return sections;
}

} // namespace lumaroq
