#include "vexarin_ai/features/settings/settings_section_page.h"

#include "vexarin_ai/features/settings/settings_section_content.h"
#include "vexarin_ai/ui/one_line_label.h"

#include <QVBoxLayout>

namespace lumaroq {

SettingsSectionPage::SettingsSectionPage(SettingsSection section, SettingsContext context, QWidget *parent)
    : PageFrame(QStringLiteral("settings-section"), context.l10n.strings.back(), parent),
      m_section(section)
{
    title()->setText(settingsSectionLabel(context.l10n.strings, section));
    auto *column = new QWidget;
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, padding, 0, padding);
    list->addWidget(new SettingsSectionContent(section, context, column));
    list->addStretch(1);
    setColumn(column);
}

} // namespace lumaroq
