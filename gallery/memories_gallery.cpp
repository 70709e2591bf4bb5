#include "gallery/memories_gallery.h"

#include "gallery/gallery_backend.h"

#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_section.h"
#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/features/settings/memory_section.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

using Json = devservice::AssistantStore::Json;

const char *const kNotes[] = {
    "I live in Tartu and work as a structural engineer.",
    "Answer in British English and use metric units.",
    "Keep answers short unless I ask for detail; put code in one block I can copy.",
    "My daughter Mia is 7 and loves drawing horses.",
    "I prefer Blender for modelling and Rhino for drawings.",
};

} // namespace

QStringList memoriesGalleryStates()
{
    return {QStringLiteral("card"), QStringLiteral("full"), QStringLiteral("deleted")};
}

QWidget *makeMemoriesGalleryPage(const QString &state)
{
    if (!memoriesGalleryStates().contains(state))
        return nullptr;
    auto *window = new QWidget;
    auto *backend = new GalleryBackend(window);
    {
        std::lock_guard guard(backend->service().stateMutex());
        auto &store = backend->assistant();
        store.settings = {{"memory", true}, {"eu_only", true}, {"content_learning", false}};
        if (state == QLatin1String("full")) {
            for (int i = 1; i <= MemoryController::maxNotes; ++i)
                store.memories.push_back({{"id", "mem-" + std::to_string(i)},
                                          {"text", i <= 5 ? kNotes[i - 1] : "Saved note number " + std::to_string(i)}});
        } else {
            int n = 0;
            for (const char *text : kNotes)
                store.memories.push_back({{"id", "mem-" + std::to_string(++n)}, {"text", text}});
        }
    }
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, HouseStyle::themeOf(window).pageBackground);
    window->setPalette(p);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("memories-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    new VexarinSnackBarHost(window);

    AppServices &services = backend->services();
    auto *settings = new AssistantSettingsController(services.api(), {}, window);
    auto *memory = new MemoryController(services.api(), window);
    const AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QLocale::English));
    layout->addWidget(new AssistantSettingsSection(*settings, nullptr, l10n, column));
    auto *card = new MemorySection(*memory, *settings, l10n, column);
    layout->addWidget(card);
    layout->addStretch(1);
    (void)settings->load();
    (void)memory->load();

    // Once loaded: an editor open and a note half typed, the bottom of a full list, or a deletion offered.
    QTimer::singleShot(900, window, [window, card, memory, scroll, state] {
        if (state == QLatin1String("card")) {
            if (!memory->items().isEmpty())
                card->startEditing(memory->items()[2]);
            if (auto *add = window->findChild<QPlainTextEdit *>(QStringLiteral("memory-add-field")))
                add->setPlainText(QStringLiteral("Remind me to check the load tables"));
        } else if (state == QLatin1String("full")) {
            if (auto *remove = window->findChild<QAbstractButton *>(QStringLiteral("memory-delete-mem-100")))
                remove->click();
            QTimer::singleShot(100, scroll, [scroll] {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            });
        } else if (auto *remove = window->findChild<QAbstractButton *>(QStringLiteral("memory-delete-mem-2"))) {
            remove->click();
        }
    });
    return window;
}

} // namespace lumaroq
