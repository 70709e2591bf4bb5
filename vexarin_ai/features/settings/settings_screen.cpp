#include "vexarin_ai/features/settings/settings_screen.h"

#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/settings/settings_nav_item.h"
#include "vexarin_ai/features/settings/settings_row.h"
#include "vexarin_ai/features/settings/settings_section_content.h"
#include "vexarin_ai/features/settings/settings_section_page.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_kit/fold/vexarin_readable_width.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kNavWidth = 240;
constexpr int kPageGutter = 24;

// The thin line between the navigation and the section, in the house's divider colour.
class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), HouseStyle::themeOf(this).divider);
    }
};

QScrollArea *plainScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Puts a new widget in the scroll area; the old one goes later, as the control whose press asked
// for the change may be on it.
void replaceIn(QScrollArea *scroll, QWidget *widget)
{
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(widget);
}

} // namespace

SettingsScreen::SettingsScreen(SettingsContext context, QWidget *parent)
    : PageFrame(QStringLiteral("settings"), context.l10n.strings.back(), parent),
      m_context(std::move(context))
{
    m_narrowContentWidth = contentWidth();
    title()->setText(m_context.l10n.strings.settings());
    followDevice();
    build();
}

SettingsSection SettingsScreen::shown() const
{
    return sections().contains(m_selected) ? m_selected : SettingsSection::account;
}

void SettingsScreen::setDeviceService(DeviceService *device)
{
    m_context.device = device;
    followDevice();
    build();
}

void SettingsScreen::followDevice()
{
    disconnect(m_deviceChanged);
    disconnect(m_deviceGone);
    if (DeviceService *device = m_context.device) {
        m_deviceChanged = connect(device, &DeviceService::changed, this, &SettingsScreen::build);
        // Its pointer is cleared only as it goes: look again once it has.
        m_deviceGone = connect(device, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &SettingsScreen::build); });
    }
}

void SettingsScreen::choose(SettingsSection section)
{
    if (!wide()) {
        openSection(section);
        return;
    }
    m_selected = section;
    // The items stay: a new column would take the keyboard focus away from the item just chosen
    // and leave it on another, which then looks chosen too.
    const SettingsSection current = shown();
    if (m_navScroll && m_navScroll->widget()) {
        for (auto *item : m_navScroll->widget()->findChildren<SettingsNavItem *>())
            item->setChecked(item->section() == current);
    }
    fillPage();
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    PageFrame::resizeEvent(event);
    build();
}

void SettingsScreen::build()
{
    const bool isWide = width() >= wideFrom;
    const QList<SettingsSection> present = sections();
    if (m_builtWide != isWide) {
        m_builtWide = isWide;
        m_builtSections = present;
        m_builtShown.reset();
        if (isWide)
            buildWide();
        else
            buildNarrow();
        return;
    }
    if (present == m_builtSections)
        return;
    m_builtSections = present;
    if (isWide) {
        fillNav();
        fillPage();
    } else {
        buildNarrow();
    }
}

void SettingsScreen::buildWide()
{
    // The two columns take the whole width; only the frame's padding stays around them.
    setContentWidth(QWIDGETSIZE_MAX / 4);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settings-wide"));
    auto *row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_navScroll = plainScroll(column);
    m_navScroll->setObjectName(QStringLiteral("settings-nav"));
    m_navScroll->setFixedWidth(kNavWidth);
    row->addWidget(m_navScroll);
    row->addWidget(new VerticalDivider(column));
    m_pageScroll = plainScroll(column);
    m_pageScroll->viewport()->installEventFilter(this);
    row->addWidget(m_pageScroll, 1);
    fillNav();
    fillPage();
    setColumn(column);
}

void SettingsScreen::fillNav()
{
    if (!m_navScroll)
        return;
    const SettingsSection current = shown();
    auto *nav = new QWidget;
    auto *list = new QVBoxLayout(nav);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(4);
    for (SettingsSection section : sections()) {
        auto *item = new SettingsNavItem(section, settingsSectionLabel(m_context.l10n.strings, section),
                                         section == current, nav);
        connect(item, &QAbstractButton::clicked, this, [this, section] { choose(section); });
        list->addWidget(item);
    }
    list->addStretch(1);
    QWidget *old = m_navScroll->widget();
    const bool focused = old && old->isAncestorOf(QApplication::focusWidget());
    replaceIn(m_navScroll, nav);
    if (focused) {
        for (auto *item : nav->findChildren<SettingsNavItem *>()) {
            if (item->isChecked())
                item->setFocus(Qt::OtherFocusReason);
        }
    }
}

void SettingsScreen::fillPage()
{
    if (!m_pageScroll)
        return;
    const SettingsSection current = shown();
    if (m_builtShown == current)
        return;
    m_builtShown = current;
    m_pageScroll->setObjectName(QStringLiteral("settings-page-") + settingsSectionName(current));
    auto *page = new QWidget;
    auto *list = new QVBoxLayout(page);
    list->setSpacing(16);
    auto *heading = new QLabel(settingsSectionLabel(m_context.l10n.strings, current), page);
    heading->setObjectName(QStringLiteral("settings-page-title"));
    heading->setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::TitleLarge].font);
    list->addWidget(heading);
    list->addWidget(new SettingsSectionContent(current, m_context, page));
    list->addStretch(1);
    replaceIn(m_pageScroll, page);
    placePage();
}

void SettingsScreen::placePage()
{
    QWidget *page = m_pageScroll ? m_pageScroll->widget() : nullptr;
    if (!page || !page->layout())
        return;
    const QMarginsF insets = VexarinReadableWidth::insetsFor(m_pageScroll->viewport()->width() - 2 * kPageGutter);
    page->layout()->setContentsMargins(kPageGutter + int(insets.left()), kPageGutter,
                                       kPageGutter + int(insets.right()), kPageGutter);
}

void SettingsScreen::buildNarrow()
{
    setContentWidth(m_narrowContentWidth);
    m_navScroll = nullptr;
    m_pageScroll = nullptr;
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settings-narrow"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, padding, 0, padding);
    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("settings-sections"));
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(0);
    for (SettingsSection section : sections()) {
        auto *row = new SettingsRow(QStringLiteral("settings-section-") + settingsSectionName(section),
                                    settingsSectionIcon(section), settingsSectionLabel(m_context.l10n.strings, section),
                                    {}, card);
        row->setChevron(true);
        connect(row, &QAbstractButton::clicked, this, [this, section] { openSection(section); });
        rows->addWidget(row);
    }
    list->addWidget(card);
    list->addStretch(1);
    setColumn(column);
}

void SettingsScreen::openSection(SettingsSection section)
{
    if (VexarinNavigator *navigator = VexarinNavigator::of(this))
        (void)navigator->push(new SettingsSectionPage(section, m_context));
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_pageScroll && watched == m_pageScroll->viewport())
        placePage();
    return PageFrame::eventFilter(watched, event);
}

} // namespace lumaroq
