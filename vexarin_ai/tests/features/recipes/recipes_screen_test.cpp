#include "vexarin_ai/features/recipes/recipes_screen.h"

#include "vexarin_ai/tests/features/recipes/recipes_fixture.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

struct RecipesScreenTest : RecipesFixture {
    AppLocalizations en = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    RecipesScreen *screen = nullptr;

    void open()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        screen = new RecipesScreen(*services, *me, *directory, window.get(), en);
        layout->addWidget(screen);
        window->resize(800, 900);
        window->show();
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return screen->findChild<T *>(key);
    }

    bool shown(const QString &key) const
    {
        QWidget *w = find(key);
        return w && w->isVisible();
    }

    void scriptList(int status, std::string body, std::chrono::milliseconds delay = {})
    {
        queue("GET", "/api/assistant/recipes", status, std::move(body), delay);
    }
};

} // namespace

TEST_F(RecipesScreenTest, ShowsProgressThenOneCardPerRecipeWithItsRunsAndLastRun)
{
    scriptList(200, R"({"data":[]})", std::chrono::milliseconds(300));
    open();
    EXPECT_EQ(find<OneLineLabel>("recipes-title")->text(), "Recipes");
    EXPECT_TRUE(shown("recipes-loading"));
    ASSERT_TRUE(spinUntil([&] { return shown("recipes-empty"); }));
    EXPECT_EQ(find<QLabel>("recipes-empty")->text(), "No recipes yet.");

    window.reset();
    open();
    ASSERT_TRUE(spinUntil([&] { return shown("recipe-card-rcp-summary"); }));
    const QString lastRun = formatDateTime(en, QDateTime::fromString("2026-12-14T07:30:00.000Z", Qt::ISODateWithMs));
    struct Case { const char *id; const char *title; QString subtitle; };
    const Case cases[] = {
        {"rcp-summary", "Summarise a web page", "Reads a page and writes a short summary.\n0 runs"},
        {"rcp-digest", "Morning digest", "Collects today's mail and calendar.\n3 runs\nLast run " + lastRun},
        {"rcp-plan", "Plan my week", "0 runs"},
    };
    QList<QWidget *> cards;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(find<QLabel>("recipe-title-" + id)->text(), c.title);
        EXPECT_EQ(find<QLabel>("recipe-subtitle-" + id)->text(), c.subtitle);
        EXPECT_EQ(find<QPushButton>("recipe-open-" + id)->text(), "Run");
        cards.append(find("recipe-card-" + id));
    }
    EXPECT_LT(cards[0]->y(), cards[1]->y()) << "in the service's order";
    EXPECT_LT(cards[1]->y(), cards[2]->y());
}

TEST_F(RecipesScreenTest, AFailedFirstLoadOffersARetry)
{
    scriptList(500, R"({"error":{"code":"server_error","message":"Down."}})");
    open();
    ASSERT_TRUE(spinUntil([&] { return shown("error-retry-button"); }));
    EXPECT_FALSE(find<QLabel>("error-retry-text")->text().isEmpty());
    QTest::mouseClick(find<QPushButton>("error-retry-button"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shown("recipe-card-rcp-plan"); }));
    EXPECT_EQ(requestsTo("GET", "/api/assistant/recipes"), 2u);
}

TEST_F(RecipesScreenTest, RunOpensTheRecipesSheetAndItsCardCountsTheRunOnceItCloses)
{
    open();
    ASSERT_TRUE(spinUntil([&] { return shown("recipe-open-rcp-plan"); }));
    const auto openSheet = [&]() -> VexarinSheet * {
        QTest::mouseClick(find<QPushButton>("recipe-open-rcp-plan"), Qt::LeftButton);
        VexarinSheet *sheet = nullptr;
        spinUntil([&] {
            sheet = window->findChild<VexarinSheet *>("recipe-run-sheet");
            return sheet && sheet->isVisible();
        });
        return sheet;
    };

    // Closed without a run: nothing changed on the service, nothing is asked again.
    VexarinSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->dismiss();
    ASSERT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !window->findChild<VexarinSheet *>("recipe-run-sheet");
    }));
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(requestsTo("GET", "/api/assistant/recipes"), 1u);

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    auto *title = sheet->findChild<QLabel *>("recipe-sheet-title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Plan my week");
    QTest::mouseClick(sheet->findChild<QPushButton *>("recipe-run"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] {
        auto *answer = sheet->findChild<QLabel *>("recipe-answer");
        return answer && answer->isVisible();
    }));
    EXPECT_EQ(find<QLabel>("recipe-subtitle-rcp-plan")->text(), "0 runs") << "the page behind the sheet waits";
    sheet->dismiss();
    EXPECT_TRUE(spinUntil([&] {
        auto *subtitle = find<QLabel>("recipe-subtitle-rcp-plan");
        return subtitle && subtitle->text().startsWith(QStringLiteral("1 runs\nLast run "));
    })) << find<QLabel>("recipe-subtitle-rcp-plan")->text().toStdString();
    EXPECT_EQ(requestsTo("GET", "/api/assistant/recipes"), 2u);
    EXPECT_TRUE(shown("recipe-card-rcp-summary")) << "the other cards stay";
}

} // namespace lumaroq::test
