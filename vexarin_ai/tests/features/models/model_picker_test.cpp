#include "vexarin_ai/features/models/model_picker.h"
#include "vexarin_ai/features/models/model_picker_button.h"
#include "vexarin_ai/features/models/model_picker_list.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_kit/ui/vexarin_sheet.h"
#include "testing/async_test.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

AiModel model(const char *key, const char *maker, const char *name, bool vision, bool tools, double in = 0.2,
              double out = 0.8)
{
    return AiModel {QString::fromLatin1(key), QString::fromLatin1(maker), QString::fromLatin1(name), vision, tools, in, out};
}

// Two makers taking turns, and a model without a display name.
ModelCatalog catalog(bool enabled = true)
{
    ModelCatalog c;
    c.pickerEnabled = enabled;
    c.items = {model("vx-fast", "Vexarin", "Vexarin Fast", true, true), model("nord-text", "Nordlicht", "Nordlicht Text", false, false, 0.1, 0.3),
               model("vx-strong", "Vexarin", "Vexarin Strong", false, true), model("nord-lens", "Nordlicht", "", true, false)};
    return c;
}

const AppLocalizations &english()
{
    static const AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    return l10n;
}

QStringList rowsOf(const QWidget &list)
{
    QStringList out;
    for (auto *w : list.findChildren<QWidget *>()) {
        if (auto *row = qobject_cast<ModelPickerRow *>(w))
            out.append(row->objectName() + (row->isSelection() ? QStringLiteral(" ✓") : QString()));
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->objectName().startsWith(QLatin1String("model-maker-")))
            out.append(label->text());
    }
    return out;
}

TEST(ModelPickerListTest, GroupsByMakerInOrderOfFirstAppearanceAndChecksTheEffectiveSelection)
{
    struct Case {
        const char *why;
        bool enabled;
        const char *selected;
        QStringList rows;
    };
    const Case cases[] = {
        {"a known key", true, "nord-text",
         {"model-auto", "VEXARIN", "model-vx-fast", "model-vx-strong", "NORDLICHT", "model-nord-text ✓", "model-nord-lens"}},
        {"a key the catalogue lacks checks Auto", true, "gone",
         {"model-auto ✓", "VEXARIN", "model-vx-fast", "model-vx-strong", "NORDLICHT", "model-nord-text", "model-nord-lens"}},
        {"the picker off: Auto alone, checked", false, "vx-fast", {"model-auto ✓"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ModelPickerList list(english(), catalog(c.enabled), QString::fromLatin1(c.selected), [](const QString &) {});
        EXPECT_EQ(rowsOf(list), c.rows);
    }
}

TEST(ModelPickerListTest, TitlesAndSubtitlesOfTheRows)
{
    QString chosen;
    ModelPickerList list(english(), catalog(), QStringLiteral("auto"), [&](const QString &key) { chosen = key; });
    struct Case {
        const char *key;
        const char *title;
        const char *subtitle;
    };
    const Case cases[] = {
        {"model-auto", "Auto", "We pick the best value"},
        {"model-vx-strong", "Vexarin Strong", "€0.20 in · €0.80 out per 1M tokens"},
        {"model-nord-text", "Nordlicht Text", "€0.10 in · €0.30 out per 1M tokens · no connected products"},
        {"model-nord-lens", "nord-lens", "€0.20 in · €0.80 out per 1M tokens · vision · no connected products"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        auto *row = list.findChild<ModelPickerRow *>(QString::fromLatin1(c.key));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(row->subtitle(), QString::fromUtf8(c.subtitle));
    }
    list.findChild<ModelPickerRow *>("model-nord-lens")->click();
    EXPECT_EQ(chosen, "nord-lens");
    list.findChild<ModelPickerRow *>("model-auto")->click();
    EXPECT_EQ(chosen, "auto");
}

TEST(ModelLabelTest, NamesTheSelectedModelOrAuto)
{
    EXPECT_EQ(modelLabel(english(), catalog(), "vx-fast"), "Vexarin Fast");
    EXPECT_EQ(modelLabel(english(), catalog(), "nord-lens"), "nord-lens") << "no display name: the key";
    EXPECT_EQ(modelLabel(english(), catalog(), "gone"), "Auto");
    EXPECT_EQ(modelLabel(english(), catalog(), "auto"), "Auto");
    EXPECT_EQ(modelLabel(english(), catalog(false), "vx-fast"), "Auto") << "the picker off";
}

// The sheet open over the window, once it is there.
VexarinSheet *openSheet(QWidget &window)
{
    VexarinSheet *sheet = nullptr;
    test::spinUntil([&] {
        // A closed sheet may still wait for its deletion beside the new one.
        for (auto *candidate : window.findChildren<VexarinSheet *>("model-picker-sheet")) {
            if (candidate->isOpen())
                sheet = candidate;
        }
        return sheet != nullptr;
    });
    return sheet;
}

TEST(ModelPickerButtonTest, OpensThePickerAndHandsOnEveryChoice)
{
    QWidget window;
    window.resize(800, 600);
    QStringList chosen;
    auto *button = new ModelPickerButton(english(), [&](const QString &key) { chosen.append(key); }, &window);
    window.show();
    EXPECT_EQ(button->objectName(), "model-picker");
    EXPECT_EQ(button->text(), "Model: Auto");
    button->setCatalog(catalog());
    button->setSelected(QStringLiteral("vx-strong"));
    EXPECT_EQ(button->text(), "Model: Vexarin Strong");

    button->click();
    VexarinSheet *sheet = openSheet(window);
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->panel()->height(), window.height() * 0.75, 2);
    EXPECT_FALSE(sheet->findChild<QLabel *>("model-picker-note")) << "the button opens it without a note";
    QTest::mouseClick(sheet->findChild<ModelPickerRow *>("model-vx-strong"), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList {"vx-strong"}) << "the current model again still counts";

    button->click();
    sheet = openSheet(window);
    ASSERT_TRUE(sheet);
    sheet->dismiss();
    test::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(chosen.size(), 1) << "a dismissal changes nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ShowModelPickerTest, ShowsANoteOnlyWhenItHasText)
{
    for (const char *note : {"This model cannot read images.", ""}) {
        SCOPED_TRACE(note);
        QWidget window;
        window.resize(800, 600);
        window.show();
        std::optional<std::optional<QString>> result;
        // A named lambda: the coroutine reads its captures after the call returns.
        auto pick = [&]() -> QCoro::Task<> {
            result = co_await showModelPicker(&window, english(), catalog(), QStringLiteral("vx-fast"), QString::fromLatin1(note));
        };
        auto picking = pick();
        VexarinSheet *sheet = openSheet(window);
        ASSERT_TRUE(sheet);
        auto *label = sheet->findChild<QLabel *>("model-picker-note");
        EXPECT_EQ(label != nullptr, *note != '\0');
        if (label) {
            EXPECT_EQ(label->text(), note);
        }
        sheet->findChild<ModelPickerRow *>("model-nord-text")->click();
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, std::optional<QString>("nord-text"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace lumaroq
