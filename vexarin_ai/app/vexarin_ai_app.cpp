#include "vexarin_ai/app/vexarin_ai_app.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/desktop/quick_ask_layer.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/l10n/ui_language.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace lumaroq {

VexarinAiApp::VexarinAiApp(AppServices &services, AuthGate::Options gateOptions, QWidget *parent,
                           std::unique_ptr<SystemAppearance> appearance)
    : QWidget(parent), m_services(services),
      // The platform's own palette, read before the house style replaces it, says what "system" is
      // when the desktop states no preference.
      m_appearance(appearance ? std::move(appearance)
                              : createSystemAppearance(QApplication::palette().color(QPalette::Window).lightness() < 128))
{
    setObjectName(QStringLiteral("vexarin-ai-app"));
    UiLanguage::apply(UiLanguage::choose(QLocale::system().uiLanguages()), *qApp);
    setWindowTitle(AppStrings::forLocale(QLocale()).appTitle());
    applyTheme(false);

    m_navigator = new VexarinNavigator;
    m_layer = new QuickAskLayer(services.desktop(), m_navigator, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layer);
    services.setNavigator(m_navigator);
    m_gate = new AuthGate(services, std::move(gateOptions));
    m_navigator->push(m_gate);

    connect(&services, &AppServices::themeModeChanged, this, [this] { applyTheme(true); });
    connect(m_appearance.get(), &SystemAppearance::changed, this, [this] {
        if (m_services.themeMode() == ThemeMode::system)
            applyTheme(true);
    });
}

VexarinAiApp::~VexarinAiApp() = default;

void VexarinAiApp::applyTheme(bool animate)
{
    const ThemeMode mode = m_services.themeMode();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && m_appearance->dark());
    if (dark == m_dark && qobject_cast<HouseStyle *>(QApplication::style()))
        return;
    QLabel *before = nullptr;
    if (animate && isVisible()) {
        // The old look stays on top and fades out, so the change does not flash.
        before = new QLabel(this);
        before->setPixmap(grab());
        before->setGeometry(rect());
        before->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_dark = dark;
    HouseStyle::install(AppTheme::of(dark));
    if (!before)
        return;
    before->show();
    before->raise();
    auto *fade = new QGraphicsOpacityEffect(before);
    before->setGraphicsEffect(fade);
    auto *animation = new QPropertyAnimation(fade, "opacity", before);
    animation->setDuration(themeAnimationMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, before, &QObject::deleteLater);
    animation->start();
}

} // namespace lumaroq
