#include "vexarin_ai/features/settings/desktop_section.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/desktop/desktop_settings_tile.h"
#include "vexarin_ai/features/update/update_tile.h"

#include <QVBoxLayout>

namespace lumaroq {

DesktopSection::DesktopSection(AppServices &services, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settings-desktop"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (AppUpdater *updater = services.updater())
        column->addWidget(new UpdateTile(*updater, this));
    if (DesktopController *desktop = services.desktop())
        column->addWidget(new DesktopSettingsTile(*desktop, this));
}

} // namespace lumaroq
