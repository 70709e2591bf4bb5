#include "vexarin_ai/features/settings/theme_mode_section.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/segmented_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr ThemeMode kModes[] = {ThemeMode::system, ThemeMode::light, ThemeMode::dark};

int indexOf(ThemeMode mode)
{
    for (int i = 0; i < 3; ++i)
        if (kModes[i] == mode)
            return i;
    return 0;
}

} // namespace

ThemeModeSection::ThemeModeSection(AppServices &services, const AppStrings &strings, QWidget *parent)
    : QFrame(parent), m_services(services)
{
    setObjectName(QStringLiteral("settings-theme-card"));
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *title = new QLabel(strings.theme(), this);
    title->setObjectName(QStringLiteral("settings-theme-title"));
    title->setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::TitleMedium].font);
    column->addWidget(title);

    m_segments = new SegmentedButton(QStringLiteral("setting-theme"),
                                     {
                                         {QStringLiteral("setting-theme-system"), LineIcon::BrightnessAuto,
                                          strings.themeSystem()},
                                         {QStringLiteral("setting-theme-light"), LineIcon::LightMode, strings.themeLight()},
                                         {QStringLiteral("setting-theme-dark"), LineIcon::DarkMode, strings.themeDark()},
                                     },
                                     indexOf(services.themeMode()), this);
    column->addWidget(m_segments, 0, Qt::AlignLeading);
    connect(m_segments, &SegmentedButton::chosen, this, [this](int index) {
        // Sets the mode at once; storing it runs on and ignores its failures.
        (void)m_services.setThemeMode(kModes[index]);
    });
    connect(&services, &AppServices::themeModeChanged, this,
            [this] { m_segments->setSelected(indexOf(m_services.themeMode())); });
}

} // namespace lumaroq
