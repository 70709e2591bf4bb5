#include "vexarin_ai/features/settings/settings_section_content.h"

#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/settings/account_section.h"
#include "vexarin_ai/features/settings/assistant_section.h"
#include "vexarin_ai/features/settings/desktop_bridge_view.h"
#include "vexarin_ai/features/settings/desktop_section.h"
#include "vexarin_ai/features/settings/theme_mode_section.h"

#include <QVBoxLayout>

namespace lumaroq {

SettingsSectionContent::SettingsSectionContent(SettingsSection section, const SettingsContext &context, QWidget *parent)
    : QWidget(parent), m_section(section)
{
    setObjectName(QStringLiteral("settings-content-") + settingsSectionName(section));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    switch (section) {
    case SettingsSection::account:
        column->addWidget(new AccountSection(context, this));
        break;
    case SettingsSection::assistant:
        column->addWidget(new AssistantSection(context, this));
        break;
    case SettingsSection::appearance:
        column->addWidget(new ThemeModeSection(context.services, context.l10n.strings, this));
        break;
    case SettingsSection::desktop:
        column->addWidget(new DesktopSection(context.services, this));
        break;
    case SettingsSection::desktopBridge:
        if (DeviceService *device = context.device) {
            auto *view = new DesktopBridgeView(*device, context.bridge, this, context.l10n);
            // The view holds the service by reference: it must not outlive it.
            connect(device, &QObject::destroyed, view, [view] {
                view->hide();
                view->deleteLater();
            });
            column->addWidget(view);
        }
        break;
    }
}

} // namespace lumaroq
