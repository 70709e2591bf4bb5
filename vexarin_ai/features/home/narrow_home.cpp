#include "vexarin_ai/features/home/narrow_home.h"

#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/conversations/conversation_list_view.h"
#include "vexarin_ai/features/home/account_summary_slot.h"
#include "vexarin_ai/features/home/search_focus.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/product_mark.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

NarrowHome::NarrowHome(ScopedRoutes routes, NarrowHomeActions actions, SearchFocus &searchFocus, QWidget *parent)
    : QWidget(parent), m_routes(std::move(routes)), m_actions(std::move(actions)), m_searchFocus(searchFocus)
{
    setObjectName(QStringLiteral("narrow-home"));
    setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    ConversationListViewContext library;
    library.projects = m_routes.projects;
    library.me = &m_routes.me;
    m_library = new ConversationListView(
        m_routes.conversations, library,
        [this](const QString &id) {
            if (m_actions.onOpen)
                m_actions.onOpen(id);
        },
        [this](QWidget *page, const QString &id) {
            if (m_actions.onOpenArchived)
                m_actions.onOpenArchived(page, id);
        },
        buildHeader(), this);
    m_searchFocus.attach(m_library->searchField());
    column->addWidget(m_library, 1);
    connect(&m_routes.me, &MeController::changed, this, &NarrowHome::updateActions);
    updateActions();
}

NarrowHome::~NarrowHome()
{
    m_searchFocus.detach(m_library->searchField());
}

QWidget *NarrowHome::buildAppBar()
{
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("home-app-bar"));
    bar->setFixedHeight(56);
    bar->setAutoFillBackground(true);
    onThemeChange(bar, [bar](const AppTheme &now) {
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Window, now.topBarBackground);
        colours.setColor(QPalette::WindowText, now.topBarForeground);
        bar->setPalette(colours);
    });
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ProductMark(24, std::nullopt, bar));
    row->addSpacing(10);
    auto *title = new OneLineLabel(strings.appTitle(), bar);
    title->setObjectName(QStringLiteral("home-title"));
    title->setFont(theme.topBarTitleFont);
    row->addWidget(title, 1);
    auto button = [&](const char *key, LineIcon icon, const QString &tip) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(key));
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        onThemeChange(b, [b, icon](const AppTheme &now) { b->setIcon(lineIcon(icon, now.topBarForeground, 20)); });
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        row->addWidget(b);
        return b;
    };
    auto *connections = button("home-connections", LineIcon::Link, strings.connections());
    connect(connections, &QToolButton::clicked, this, [this] { (void)m_routes.push(m_routes.connectionsPage()); });
    m_recipes = button("home-recipes", LineIcon::Sparkle, strings.recipes());
    connect(m_recipes, &QToolButton::clicked, this, &NarrowHome::openRecipes);
    auto *settings = button("home-settings", LineIcon::Settings, strings.settings());
    connect(settings, &QToolButton::clicked, this, &NarrowHome::openSettings);
    row->addSpacing(8);
    return bar;
}

QWidget *NarrowHome::buildHeader()
{
    const AppStrings strings = AppStrings::forLocale(QLocale());
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("home-list-header"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_routes.projects) {
        auto *entry = new ProjectRow(strings.projects(), LineIcon::Folder, [this] {
            if (m_actions.onOpenProjects)
                m_actions.onOpenProjects();
        }, false, LineIcon::ChevronEnd, header);
        entry->setObjectName(QStringLiteral("projects-entry"));
        column->addWidget(entry);
        column->addSpacing(8);
    }
    m_summary = new AccountSummarySlot(m_routes.me, [](const MeController &me, QWidget *parent) -> QWidget * {
        return new BalanceCard(me.me()->balance, me.me()->plan, parent);
    }, header);
    column->addWidget(m_summary);
    column->addSpacing(12);
    auto *newChat = new QPushButton(strings.newConversation(), header);
    newChat->setObjectName(QStringLiteral("list-new"));
    newChat->setProperty(HouseStyle::variantProperty, QStringLiteral("filled"));
    setThemeIcon(newChat, LineIcon::Add, &TonalScheme::onPrimary);
    connect(newChat, &QPushButton::clicked, this, [this] {
        if (m_actions.onNewChat)
            m_actions.onNewChat();
    });
    column->addWidget(newChat);
    column->addSpacing(8);
    return header;
}

void NarrowHome::updateActions()
{
    const auto &me = m_routes.me.me();
    m_recipes->setVisible(me && me->recipesEnabled);
}

void NarrowHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keys reach the library rather than whatever the wide layout had focused.
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void NarrowHome::openRecipes()
{
    (void)m_routes.push(m_routes.recipesPage());
}

void NarrowHome::openSettings()
{
    (void)m_routes.push(m_routes.settingsPage());
}

} // namespace lumaroq
