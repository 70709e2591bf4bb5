#include "gallery/recipes_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/recipes/recipes_screen.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

void typeInto(QWidget *window, const QString &key, const QString &text)
{
    if (auto *field = window->findChild<QLineEdit *>(key))
        field->setText(text);
}

void press(QWidget *window, const QString &key)
{
    if (auto *button = window->findChild<QPushButton *>(key))
        button->click();
}

} // namespace

QStringList recipesGalleryStates()
{
    return {QStringLiteral("page"),      QStringLiteral("form"),      QStringLiteral("invalid"),
            QStringLiteral("following"), QStringLiteral("approving"), QStringLiteral("ended")};
}

QWidget *makeRecipesGalleryPage(const QString &state)
{
    if (!recipesGalleryStates().contains(state))
        return nullptr;
    auto *backend = new GalleryBackend(nullptr);
    auto *window = new QWidget;
    backend->setParent(window);
    auto *me = new MeController(backend->services().api(), window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new RecipesScreen(backend->services(), *me, backend->directory(), window);
    layout->addWidget(screen);
    new VexarinSnackBarHost(window);
    if (state == QLatin1String("page"))
        return window;

    const QString recipeId = state == QLatin1String("following") ? QStringLiteral("rcp-digest")
                                                                  : QStringLiteral("rcp-summary");
    QPointer<RecipesScreen> page(screen);
    QTimer::singleShot(300, screen, [page, recipeId] {
        if (!page || !page->recipes())
            return;
        for (const Recipe &recipe : *page->recipes()) {
            if (recipe.id == recipeId)
                detach(page->openRun(recipe));
        }
    });
    QTimer::singleShot(500, window, [window, state] {
        if (state == QLatin1String("form"))
            return;
        if (state == QLatin1String("invalid")) {
            typeInto(window, QStringLiteral("recipe-param-words"), QStringLiteral("12a"));
        } else if (state != QLatin1String("following")) {
            typeInto(window, QStringLiteral("recipe-param-url"), QStringLiteral("https://example.org/news"));
            typeInto(window, QStringLiteral("recipe-param-words"), QStringLiteral("120"));
        }
        press(window, QStringLiteral("recipe-run"));
    });
    if (state == QLatin1String("ended"))
        QTimer::singleShot(1100, window, [window] { press(window, QStringLiteral("approval-approve")); });
    return window;
}

} // namespace lumaroq
