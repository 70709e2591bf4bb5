#include "vexarin_ai/features/home/home_sidebar.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/home/account_summary_slot.h"
#include "vexarin_ai/features/home/compact_balance.h"
#include "vexarin_ai/features/home/search_focus.h"
#include "vexarin_ai/features/projects/projects_section.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/product_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

QString toggleSidebarTip()
{
    return AppStrings::forLocale(QLocale()).toggleSidebar() + QStringLiteral(" (") + QStringLiteral("Ctrl")
        + QStringLiteral("+B)");
}

HomeSidebar::HomeSidebar(ScopedRoutes routes, HomeSidebarActions actions, SearchFocus &searchFocus, QWidget *parent)
    : QWidget(parent), m_routes(std::move(routes)), m_actions(std::move(actions)), m_searchFocus(searchFocus)
{
    setObjectName(QStringLiteral("home-sidebar"));
    setFixedWidth(sidebarWidth);
    const AppStrings strings = AppStrings::forLocale(QLocale());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *newChat = new QPushButton(this);
    newChat->setObjectName(QStringLiteral("sidebar-new"));
    newChat->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    newChat->setAccessibleName(strings.newConversation());
    auto *inside = new QHBoxLayout(newChat);
    inside->setContentsMargins(14, 0, 14, 0);
    inside->setSpacing(0);
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *icon = new QLabel(newChat);
    onThemeChange(icon, [icon](const AppTheme &now) {
        icon->setPixmap(lineIcon(LineIcon::Pencil, now.colors.primary).pixmap(18, 18));
    });
    inside->addWidget(icon);
    inside->addSpacing(10);
    auto *text = new OneLineLabel(strings.newConversation(), newChat);
    text->setFont(theme.buttonFont);
    inside->addWidget(text, 1);
    auto *hint = new QLabel(QStringLiteral("Ctrl N"), newChat);
    hint->setObjectName(QStringLiteral("sidebar-new-hint"));
    hint->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(hint, &TonalScheme::onSurfaceVariant);
    inside->addWidget(hint);
    for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(text), static_cast<QWidget *>(hint)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    newChat->setMinimumHeight(40);
    connect(newChat, &QPushButton::clicked, this, [this] {
        if (m_actions.onNewChat)
            m_actions.onNewChat();
    });
    auto *newRow = new QHBoxLayout;
    newRow->setContentsMargins(12, 0, 12, 8);
    newRow->addWidget(newChat);
    column->addLayout(newRow);

    if (m_routes.projects) {
        auto open = [this](const QString &id) {
            if (m_actions.onOpenProject)
                m_actions.onOpenProject(id);
        };
        // A project made here opens at once, like one tapped in the list.
        m_projects = new ProjectsSection(*m_routes.projects, open, open, this);
        column->addWidget(m_projects);
    }

    ConversationListViewContext library;
    library.projects = m_routes.projects;
    library.me = &m_routes.me;
    m_library = new ConversationListView(m_routes.conversations, library, [this](const QString &id) {
        if (m_actions.onOpen)
            m_actions.onOpen(id);
    }, {}, nullptr, this);
    m_searchFocus.attach(m_library->searchField());
    column->addWidget(m_library, 1);

    m_summary = new AccountSummarySlot(m_routes.me, [](const MeController &me, QWidget *parent) -> QWidget * {
        return new CompactBalance(me, parent);
    }, this);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(16, 8, 16, 0);
    summaryRow->addWidget(m_summary);
    column->addLayout(summaryRow);
    column->addWidget(buildFooter());
    connect(&m_routes.me, &MeController::changed, this, &HomeSidebar::updateFooter);
    updateFooter();
}

HomeSidebar::~HomeSidebar()
{
    if (m_library)
        m_searchFocus.detach(m_library->searchField());
}

QWidget *HomeSidebar::buildHeader()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("sidebar-header"));
    header->setFixedHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(new ProductMark(22, std::nullopt, header));
    row->addSpacing(10);
    auto *title = new OneLineLabel(AppStrings::forLocale(QLocale()).appTitle(), header);
    title->setObjectName(QStringLiteral("sidebar-title"));
    QFont font = theme.text[VexarinTextTheme::TitleSmall].font;
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    row->addWidget(title, 1);
    auto *collapse = mutedIconButton(LineIcon::Sidebar, toggleSidebarTip(), QStringLiteral("sidebar-collapse"), header);
    connect(collapse, &QToolButton::clicked, this, [this] {
        if (m_actions.onCollapse)
            m_actions.onCollapse();
    });
    row->addWidget(collapse);
    return header;
}

QWidget *HomeSidebar::buildFooter()
{
    const AppStrings strings = AppStrings::forLocale(QLocale());
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebar-footer"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(8, 4, 8, 8);
    row->setSpacing(4);
    auto *connections =
        mutedIconButton(LineIcon::Link, strings.connections(), QStringLiteral("sidebar-connections"), footer);
    connect(connections, &QToolButton::clicked, this, [this] { (void)m_routes.push(m_routes.connectionsPage()); });
    row->addWidget(connections);
    m_recipes = mutedIconButton(LineIcon::Sparkle, strings.recipes(), QStringLiteral("sidebar-recipes"), footer);
    connect(m_recipes, &QToolButton::clicked, this, &HomeSidebar::openRecipes);
    row->addWidget(m_recipes);
    auto *settings =
        mutedIconButton(LineIcon::Settings, strings.settings(), QStringLiteral("sidebar-settings"), footer);
    connect(settings, &QToolButton::clicked, this, &HomeSidebar::openSettings);
    row->addWidget(settings);
    row->addStretch(1);
    return footer;
}

void HomeSidebar::updateFooter()
{
    const auto &me = m_routes.me.me();
    m_recipes->setVisible(me && me->recipesEnabled);
}

void HomeSidebar::openRecipes()
{
    (void)m_routes.push(m_routes.recipesPage());
}

void HomeSidebar::openSettings()
{
    (void)m_routes.push(m_routes.settingsPage());
}

} // namespace lumaroq
