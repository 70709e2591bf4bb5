#include "vexarin_ai/features/desktop/desktop_settings_tile.h"

#include "vexarin_ai/features/desktop/desktop_controller.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QString labelOf(QuickAskShortcut shortcut)
{
    return QString::fromLatin1(quickAskShortcutInfo(shortcut).label);
}

} // namespace

DesktopSettingsTile::DesktopSettingsTile(DesktopController &controller, QWidget *parent)
    : QFrame(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("desktop-tile"));
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings strings = AppStrings::forLocale(QLocale());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(4);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *icon = new QLabel(this);
    setThemePicture(icon, LineIcon::Desktop, &TonalScheme::primary, 24);
    auto *title = new QLabel(strings.desktopTitle(), this);
    title->setFont(theme.text[VexarinTextTheme::TitleLarge].font);
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    column->addSpacing(8);

    auto *closeRow = new HouseSwitchRow(QStringLiteral("setting-close-to-tray"), {}, strings.closeToTray(),
                                        strings.closeToTrayBody(), controller.closeToTray(), this);
    m_closeToTray = closeRow->toggle();
    auto *notifyRow = new HouseSwitchRow(QStringLiteral("setting-notify"), {}, strings.notifyWhenDone(),
                                         strings.notifyWhenDoneBody(), controller.notifyWhenDone(), this);
    m_notify = notifyRow->toggle();
    m_quickAskRow = new HouseSwitchRow(QStringLiteral("setting-quick-ask"), {}, strings.quickAskShortcut(),
                                       strings.quickAskShortcutBody(labelOf(controller.shortcut())),
                                       controller.quickAskEnabled(), this);
    m_quickAsk = m_quickAskRow->toggle();
    column->addWidget(closeRow);
    column->addWidget(notifyRow);
    column->addWidget(m_quickAskRow);

    m_shortcut = new QComboBox(this);
    m_shortcut->setObjectName(QStringLiteral("setting-quick-ask-shortcut"));
    for (const QuickAskShortcutInfo &info : quickAskShortcuts())
        m_shortcut->addItem(QString::fromLatin1(info.label), int(info.value));
    auto *choice = new QHBoxLayout;
    choice->addWidget(m_shortcut);
    choice->addStretch(1);
    column->addLayout(choice);

    m_error = vexarinPlainLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("setting-quick-ask-error"));
    m_error->setWordWrap(true);
    m_error->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(m_error, &TonalScheme::error);
    column->addWidget(m_error);

    DesktopController *target = &controller;
    connect(m_closeToTray, &HouseSwitch::toggled, this, [target](bool on) {
        if (on != target->closeToTray())
            detach(target->setCloseToTray(on));
    });
    connect(m_notify, &HouseSwitch::toggled, this, [target](bool on) {
        if (on != target->notifyWhenDone())
            detach(target->setNotifyWhenDone(on));
    });
    connect(m_quickAsk, &HouseSwitch::toggled, this, [target](bool on) {
        if (on != target->quickAskEnabled())
            detach(target->setQuickAskEnabled(on));
    });
    connect(m_shortcut, &QComboBox::activated, this, [this, target](int index) {
        detach(target->setShortcut(QuickAskShortcut(m_shortcut->itemData(index).toInt())));
    });
    connect(&controller, &DesktopController::changed, this, &DesktopSettingsTile::update);
    update();
}

void DesktopSettingsTile::update()
{
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const QString label = labelOf(m_controller.shortcut());
    const QSignalBlocker a(m_closeToTray), b(m_notify), c(m_quickAsk), d(m_shortcut);
    m_closeToTray->setChecked(m_controller.closeToTray());
    m_notify->setChecked(m_controller.notifyWhenDone());
    m_quickAsk->setChecked(m_controller.quickAskEnabled());
    m_quickAskRow->subtitleLabel()->setText(strings.quickAskShortcutBody(label));
    m_shortcut->setCurrentIndex(int(m_controller.shortcut()));
    m_shortcut->setEnabled(m_controller.quickAskEnabled());
    const auto &failure = m_controller.hotKeyError();
    m_error->setVisible(failure.has_value());
    m_error->setText(failure ? strings.quickAskShortcutFailed(label, *failure) : QString());
}

} // namespace lumaroq
