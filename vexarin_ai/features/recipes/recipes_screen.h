#pragma once

#include "vexarin_ai/api/records/recipe.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumaroq {

class AppServices;
class ConnectionDirectory;
class MeController;

// The recipes page: one card per recipe in the service's order (its name; its description, runs
// and last run; Run, which opens the run sheet). The list is loaded when the page opens and from
// the retry of a failed first load; once shown it is loaded again only when a run sheet that
// started a run closes, so that the run's card counts it (a failure of that load keeps the list).
// The page does not check the account's recipes flag: whoever offers it does.
//
// The account summary and the connection names are handed to the run sheet; either may be gone
// by the time Run is pressed (the sheet then does without them).
//
// Key texts: "recipes-page", "recipes-loading", "recipes-empty", "recipes-list", and per recipe
// "recipe-card-", "recipe-title-", "recipe-subtitle-" and "recipe-open-" (its Run) followed by its id.
class RecipesScreen : public PageFrame {
    Q_OBJECT
public:
    RecipesScreen(AppServices &services, MeController &me, ConnectionDirectory &directory, QWidget *parent = nullptr,
                  AppLocalizations l10n = AppLocalizations::forLocale(QLocale()));

    const std::optional<QList<Recipe>> &recipes() const { return m_recipes; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }

    // Opens the run sheet of a listed recipe; completes when it has closed and, after a run, the list
    // has been loaded again.
    QCoro::Task<> openRun(Recipe recipe);

protected:
    void restyle() override;

private:
    QCoro::Task<> load();
    void rebuild();
    QWidget *card(const Recipe &recipe, QWidget *parent);

    AppServices &m_services;
    QPointer<MeController> m_me;
    QPointer<ConnectionDirectory> m_directory;
    AppLocalizations m_l10n;
    std::optional<QList<Recipe>> m_recipes;
    std::exception_ptr m_error;
    bool m_loading = false;
};

} // namespace lumaroq
