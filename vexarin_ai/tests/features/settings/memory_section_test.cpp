#include "vexarin_ai/tests/features/settings/settings_fixture.h"

#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_section.h"
#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/features/settings/memory_section.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq::test {

// The assistant section as the settings page shows it: both controllers and both cards, in a
// window with its snack-bar host.
struct MemorySectionTest : SettingsFixture {
    std::unique_ptr<QWidget> window;
    VexarinSnackBarHost *snacks = nullptr;
    MemoryController *memory = nullptr;
    AssistantSettingsController *settings = nullptr;
    MemorySection *card = nullptr;

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SettingsFixture::TearDown();
    }

    void show()
    {
        window = std::make_unique<QWidget>();
        memory = new MemoryController(services->api(), window.get());
        settings = new AssistantSettingsController(services->api(), {}, window.get());
        auto *column = new QVBoxLayout(window.get());
        const AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QLocale::English));
        column->addWidget(new AssistantSettingsSection(*settings, nullptr, l10n, window.get()));
        card = new MemorySection(*memory, *settings, l10n, window.get());
        column->addWidget(card);
        snacks = new VexarinSnackBarHost(window.get());
        window->resize(640, 860);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)memory->load();
        (void)settings->load();
    }

    template<class T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }
    template<class T = QWidget>
    T *find(const char *key) const
    {
        return find<T>(QString::fromLatin1(key));
    }
    bool visible(const char *key) const
    {
        QWidget *w = find(key);
        return w && w->isVisibleTo(window.get());
    }
    QPlainTextEdit *addField() const { return find<QPlainTextEdit>("memory-add-field"); }
    QPushButton *addButton() const { return find<QPushButton>("memory-add"); }
    void click(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_TRUE(button) << key.toStdString();
        button->click();
    }
    void clickUndo() { snacks->findChild<QPushButton *>(QStringLiteral("snack-bar-action"))->click(); }
    bool loaded() const { return memory->loaded() && settings->settings(); }
};

TEST_F(MemorySectionTest, WithAHundredNotesADeleteKeepsTheFieldClosedUntilTheServiceConfirmsIt)
{
    seedNotes(100);
    show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    EXPECT_FALSE(addField()->isEnabled());
    EXPECT_TRUE(visible("memory-full"));
    EXPECT_EQ(find<QLabel>("memory-full")->text(), "You have 100 saved notes. Delete one to add another.");

    // Undo: all 100 are back in the list.
    click(QStringLiteral("memory-delete-mem-3"));
    EXPECT_FALSE(find("memory-mem-3"));
    EXPECT_EQ(snacks->text(), "Note deleted");
    EXPECT_FALSE(addField()->isEnabled()) << "a pending delete counts";
    clickUndo();
    EXPECT_EQ(memory->items().size(), 100);
    // What signing out and quitting do: every delete still pending is sent, and its answer awaited.
    await(memory->commitPendingDeletes(20s));
    EXPECT_TRUE(requestsTo("DELETE", notePath("mem-3")).empty()) << "nothing was left pending";

    // The offer closing any other way commits the delete; only its answer opens the field. The stand-in's routes
    // answer under its state lock: while the test holds it, the answer waits however slow the machine is.
    {
        std::unique_lock hold(service.stateMutex());
        click(QStringLiteral("memory-delete-mem-3"));
        snacks->hideCurrent();
        ASSERT_TRUE(spinUntil([&] { return !requestsTo("DELETE", notePath("mem-3")).empty(); }));
        EXPECT_FALSE(addField()->isEnabled()) << "not before the service confirmed it";
    }
    // A hundred rows are laid out again: slow under the sanitizers.
    ASSERT_TRUE(spinUntil([&] { return addField()->isEnabled(); }, 20s));
    EXPECT_FALSE(visible("memory-full"));
}

TEST_F(MemorySectionTest, ASecondDeleteCommitsTheFirstAndARefusalBringsTheNoteBackWithTheServicesSentence)
{
    seedNotes(3);
    show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    scriptOffline("DELETE", notePath("mem-1"));
    click(QStringLiteral("memory-delete-mem-1"));
    click(QStringLiteral("memory-delete-mem-2"));
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("DELETE", notePath("mem-1")).empty(); }))
        << "replaced, so committed at once";
    ASSERT_TRUE(spinUntil([&] { return find("memory-mem-1") != nullptr; })) << "refused: back at its place";
    EXPECT_EQ(idsOf(memory->items()), (QStringList {QStringLiteral("mem-1"), QStringLiteral("mem-3")}));
    EXPECT_EQ(snacks->text(), "Something went wrong on our side. Please try again later.");
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("DELETE", notePath("mem-2")).empty(); }))
        << "the failure's snack bar replaced the second offer, which commits it";
}

TEST_F(MemorySectionTest, EditingSavesOnlyAChangedTextAndADeleteClosesTheEditor)
{
    seedNotes(2);
    show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));

    QTest::mouseClick(find("memory-text-mem-1"), Qt::LeftButton);
    auto *editor = find<QPlainTextEdit>("memory-field-mem-1");
    ASSERT_TRUE(editor) << "tapping the row starts editing";
    EXPECT_EQ(editor->toPlainText(), "Note 1");
    ASSERT_TRUE(spinUntil([&] { return editor->hasFocus(); }));

    // The same text, trimmed, closes the editor without a request.
    editor->setPlainText(QStringLiteral("  Note 1 "));
    click(QStringLiteral("memory-save-mem-1"));
    EXPECT_FALSE(find("memory-field-mem-1"));
    EXPECT_TRUE(requestsTo("PATCH", notePath("mem-1")).empty());

    click(QStringLiteral("memory-edit-mem-2"));
    editor = find<QPlainTextEdit>("memory-field-mem-2");
    editor->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(find<QPushButton>("memory-save-mem-2")->isEnabled()) << "a blank text cannot be saved";
    editor->setPlainText(QStringLiteral("Likes short answers"));
    click(QStringLiteral("memory-save-mem-2"));
    ASSERT_TRUE(spinUntil([&] { return !find("memory-field-mem-2"); }));
    EXPECT_EQ(find<QLabel>("memory-text-mem-2")->text(), "Likes short answers");

    // Deleting the note being edited closes its editor.
    click(QStringLiteral("memory-edit-mem-1"));
    ASSERT_TRUE(find("memory-field-mem-1"));
    (void)memory->softDelete(QStringLiteral("mem-1"));
    EXPECT_FALSE(find("memory-field-mem-1"));
    EXPECT_EQ(card->editingId(), std::nullopt);
}

TEST_F(MemorySectionTest, OneAddOrEditAtATimeAndAFailedAddKeepsTheText)
{
    seedNotes(1);
    show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    EXPECT_FALSE(addButton()->isEnabled()) << "nothing typed";
    QTest::keyClicks(addField(), QStringLiteral("  Works in Tallinn  "));
    ASSERT_TRUE(addButton()->isEnabled());

    script("POST", notesPath, 201, R"({"id":"mem-9","text":"Works in Tallinn"})", 400ms);
    click(QStringLiteral("memory-edit-mem-1"));
    addButton()->click();
    ASSERT_TRUE(memory->busy());
    EXPECT_FALSE(addButton()->isEnabled());
    EXPECT_FALSE(find<QPushButton>("memory-save-mem-1")->isEnabled()) << "an edit waits for the add";
    EXPECT_TRUE(find<QToolButton>("memory-delete-mem-1") == nullptr || find<QToolButton>("memory-delete-mem-1")->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return find("memory-mem-9") != nullptr; }));
    EXPECT_EQ(addField()->toPlainText(), "") << "cleared after the add";
    EXPECT_EQ(Json::parse(requestsTo("POST", notesPath).back().body)["text"], "Works in Tallinn");

    scriptOffline("POST", notesPath);
    QTest::keyClicks(addField(), QStringLiteral("Second"));
    addButton()->click();
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->text(), "Something went wrong on our side. Please try again later.");
    EXPECT_EQ(addField()->toPlainText(), "Second") << "the text is kept";
}

TEST_F(MemorySectionTest, FieldsHoldAThousandCharactersWhateverIsPasted)
{
    seedNotes(1);
    show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    click(QStringLiteral("memory-edit-mem-1"));
    struct Case {
        const char *why;
        QPlainTextEdit *field;
        const char *counter;
    };
    const Case cases[] = {
        {"the add field", addField(), "memory-add-count"},
        {"the editor", find<QPlainTextEdit>("memory-field-mem-1"), "memory-field-count-mem-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(c.field);
        c.field->selectAll();
        c.field->insertPlainText(QString(MemorySection::maxLength - 1, u'a') + QStringLiteral("bcd"));
        EXPECT_EQ(c.field->toPlainText().size(), MemorySection::maxLength);
        EXPECT_TRUE(c.field->toPlainText().endsWith(QStringLiteral("ab"))) << "the end of the paste is cut";
        QTest::keyClicks(c.field, QStringLiteral("z"));
        EXPECT_EQ(c.field->toPlainText().size(), MemorySection::maxLength);
        EXPECT_EQ(find<QLabel>(c.counter)->text(), "1000/1000");
    }
}

TEST_F(MemorySectionTest, TheMemorySwitchWaitsForTheSettingsAndShowsOnlyWhatTheServiceStored)
{
    seedNotes(1);
    scriptOffline("GET", settingsPath);
    show();
    ASSERT_TRUE(spinUntil([&] { return memory->loaded() && settings->error(); }));
    EXPECT_FALSE(visible("setting-memory")) << "failed settings: no switch";
    EXPECT_TRUE(spinUntil([&] { return visible("memory-mem-1"); })) << "the notes all the same";

    await(settings->load());
    auto *memorySwitch = find<HouseSwitch>("setting-memory");
    ASSERT_TRUE(visible("setting-memory"));
    ASSERT_TRUE(memorySwitch->isChecked());
    script("PATCH", settingsPath, 200, R"({"eu_only":false,"content_learning":false,"memory":false})", 400ms);
    memorySwitch->click();
    EXPECT_TRUE(memorySwitch->isChecked()) << "not before the service stored it";
    EXPECT_TRUE(memorySwitch->isHeld());
    EXPECT_TRUE(find<HouseSwitch>("setting-eu-only")->isHeld()) << "every switch waits for the save";
    ASSERT_TRUE(spinUntil([&] { return !settings->saving(); }));
    EXPECT_FALSE(memorySwitch->isChecked());
    EXPECT_FALSE(memorySwitch->isHeld());
}

// By keyboard the focus stays in the card through what its buttons do: on the note an Add made, on the row that took
// a deleted note's place, on the note Undo brought back, on the switch after its save, on an editor opened and then on
// its note again; never on what follows the card in the window's focus chain.
TEST_F(MemorySectionTest, TheKeyboardStaysOnWhatTheCardsButtonsMadeOrLeft)
{
    seedNotes(2);
    {
        // Clear of the seeded notes' ids.
        std::lock_guard guard(service.stateMutex());
        assistant->nextId = 100;
    }
    show();
    // The settings page's Back follows the snack bar in the program's focus chain: where Qt, left to itself, passes
    // the focus of an Undo that goes.
    auto *back = new QToolButton(window.get());
    back->setObjectName(QStringLiteral("settings-back"));
    back->setFocusPolicy(Qt::StrongFocus);
    window->layout()->addWidget(back);
    back->show();
    ASSERT_TRUE(spinUntil([&] { return loaded(); }));
    const auto press = [&](const QString &key) {
        auto *w = find(key);
        ASSERT_TRUE(w) << key.toStdString();
        w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Space);
    };
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(nothing)");
    };

    QTest::keyClicks(addField(), QStringLiteral("Works in Tallinn"));
    press(QStringLiteral("memory-add"));
    ASSERT_TRUE(spinUntil([&] { return memory->items().size() == 3 && !memory->busy(); }));
    const QString added = memory->items().last().id;
    EXPECT_EQ(focused(), QStringLiteral("memory-edit-") + added) << "the note the Add made";

    press(QStringLiteral("memory-delete-mem-1"));
    EXPECT_EQ(focused(), QStringLiteral("memory-edit-mem-2")) << "the row that took its place";
    press(QStringLiteral("snack-bar-action"));
    EXPECT_EQ(focused(), QStringLiteral("memory-edit-mem-1")) << "the note Undo brought back";

    press(QStringLiteral("setting-memory"));
    ASSERT_TRUE(spinUntil([&] { return !settings->saving(); }));
    EXPECT_EQ(focused(), QStringLiteral("setting-memory")) << "the switch, once saved";

    press(QStringLiteral("memory-edit-mem-2"));
    EXPECT_EQ(focused(), QStringLiteral("memory-field-mem-2")) << "the editor";
    press(QStringLiteral("memory-cancel-mem-2"));
    EXPECT_EQ(focused(), QStringLiteral("memory-edit-mem-2")) << "its note again";
}

} // namespace lumaroq::test
