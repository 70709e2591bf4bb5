#include "vexarin_ai/features/recipes/recipes_screen.h"

#include "vexarin_ai/api/assistant_api.h"
#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/recipes/recipe_run_sheet.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/track_load.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

RecipesScreen::RecipesScreen(AppServices &services, MeController &me, ConnectionDirectory &directory, QWidget *parent,
                             AppLocalizations l10n)
    : PageFrame(QStringLiteral("recipes"), l10n.strings.back(), parent), m_services(services), m_me(&me),
      m_directory(&directory), m_l10n(std::move(l10n))
{
    title()->setText(m_l10n.strings.recipes());
    detach(load());
}

QCoro::Task<> RecipesScreen::load()
{
    return trackLoad(
        this, m_loading, m_error, [this] { rebuild(); }, [api = &m_services.api()] { return api->recipes(); },
        [this](QList<Recipe> recipes) { m_recipes = std::move(recipes); });
}

void RecipesScreen::rebuild()
{
    if (m_loading && !m_recipes) {
        showProgress();
        return;
    }
    if (m_error && !m_recipes) {
        showFailure(m_l10n, m_error, [this] { detach(load()); });
        return;
    }
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("recipes-list"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 12, 0, 12);
    list->setSpacing(8);
    if (!m_recipes || m_recipes->isEmpty()) {
        auto *empty = new QLabel(m_l10n.strings.noRecipes(), column);
        empty->setObjectName(QStringLiteral("recipes-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        list->addStretch(1);
        list->addWidget(empty);
        list->addStretch(1);
    } else {
        for (const Recipe &recipe : *m_recipes)
            list->addWidget(card(recipe, column));
        list->addStretch(1);
    }
    setColumn(column);
}

QWidget *RecipesScreen::card(const Recipe &recipe, QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *card = new QFrame(parent);
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    card->setObjectName(QStringLiteral("recipe-card-") + recipe.id);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    QStringList lines;
    if (!recipe.description.isEmpty())
        lines << ownLine(recipe.description, card->layoutDirection());
    lines << strings.recipeRuns(recipe.runs);
    if (recipe.lastRunAt)
        lines << strings.lastRun(formatDateTime(m_l10n, *recipe.lastRunAt));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(ownLine(recipe.name, card->layoutDirection()), card);
    title->setObjectName(QStringLiteral("recipe-title-") + recipe.id);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    auto *subtitle = new QLabel(lines.join(u'\n'), card);
    subtitle->setObjectName(QStringLiteral("recipe-subtitle-") + recipe.id);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
    setTextColour(subtitle, &TonalScheme::onSurfaceVariant);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    auto *run = new QPushButton(strings.run(), card);
    run->setObjectName(QStringLiteral("recipe-open-") + recipe.id);
    // Every card has a Run: a reader hears which recipe each one runs.
    run->setAccessibleName(strings.namedAction(run->text(), recipe.name));
    run->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    connect(run, &QPushButton::clicked, this, [this, recipe] { detach(openRun(recipe)); });
    row->addWidget(run, 0, Qt::AlignVCenter);
    return card;
}

QCoro::Task<> RecipesScreen::openRun(Recipe recipe)
{
    QPointer<RecipesScreen> self(this);
    auto running = showRecipeRun(this, m_services, m_me, m_directory, std::move(recipe), m_l10n);
    const bool ran = co_await std::move(running);
    // The service has counted the run and its time.
    if (ran && self) {
        auto loading = self->load();
        co_await std::move(loading);
    }
}

void RecipesScreen::restyle()
{
    if (column())
        rebuild();
}

} // namespace lumaroq
