#include "vexarin_ai/features/settings/memory_section.h"

#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/ui/clear_layout.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/limited_text_edit.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/api/vexarin_error_text.h"
#include "vexarin_kit/ui/vexarin_focus_keeper.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace lumaroq {

namespace {

QLabel *smallLabel(const QString &key, const QString &text, const AppTheme &theme, QColor TonalScheme::*colour)
{
    auto *label = vexarinPlainLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(label, colour);
    return label;
}

// What a reader hears of a note in the names of its buttons, having just heard the note itself: its first line,
// cut short.
QString noteName(const QString &text)
{
    constexpr qsizetype most = 48;
    QString line = text.section(u'\n', 0, 0).simplified();
    if (line.size() <= most)
        return line;
    line.truncate(most - 1);
    if (line.back().isHighSurrogate())
        line.chop(1);
    return line.trimmed() + u'…';
}

// A note's row: a click on it (outside its buttons) starts editing.
class NoteRow : public QWidget {
public:
    explicit NoteRow(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

MemorySection::MemorySection(MemoryController &memory, AssistantSettingsController &settings, AppLocalizations l10n,
                             QWidget *parent)
    : QFrame(parent), m_memory(&memory), m_settings(settings), m_l10n(std::move(l10n)),
      m_focus(new VexarinFocusKeeper(this))
{
    setObjectName(QStringLiteral("memory-card"));
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(8);

    m_switch = new HouseSwitchRow(QStringLiteral("setting-memory"), {}, strings.memory(), strings.memoryBody(), false,
                                  this);
    column->addWidget(m_switch);
    AssistantSettingsController *target = &settings;
    connect(m_switch->toggle(), &HouseSwitch::toggled, this, [this, target](bool on) {
        if (!target->settings())
            return;
        // Only the service's answer moves the switch.
        const QSignalBlocker quiet(m_switch->toggle());
        m_switch->toggle()->setChecked(target->settings()->memory);
        detach(target->setMemory(on));
    });

    m_ring = new ProgressRing(32, this);
    m_ring->setObjectName(QStringLiteral("memory-loading"));
    column->addWidget(m_ring, 0, Qt::AlignHCenter);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_empty = smallLabel(QStringLiteral("memory-empty"), strings.noMemories(), theme, &TonalScheme::onSurfaceVariant);
    body->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(2);
    body->addLayout(m_rows);

    m_add = new LimitedTextEdit(maxLength, 1, 2, m_body);
    m_add->setObjectName(QStringLiteral("memory-add-field"));
    m_add->setPlaceholderText(strings.memoryAddHint());
    body->addWidget(m_add);
    m_addCount = smallLabel(QStringLiteral("memory-add-count"), m_add->counterText(), theme, &TonalScheme::onSurfaceVariant);
    m_addCount->setAlignment(Qt::AlignTrailing);
    body->addWidget(m_addCount);
    m_full = smallLabel(QStringLiteral("memory-full"), strings.memoryFull(), theme, &TonalScheme::onSurfaceVariant);
    body->addWidget(m_full);
    m_addButton = new QPushButton(strings.addMemory(), m_body);
    onThemeChange(m_addButton, [button = m_addButton](const AppTheme &now) {
        button->setIcon(lineIcon(LineIcon::Add, now.colors.onPrimary));
    });
    m_addButton->setObjectName(QStringLiteral("memory-add"));
    body->addWidget(m_addButton, 0, Qt::AlignTrailing);
    column->addWidget(m_body);

    connect(m_add, &QPlainTextEdit::textChanged, this, &MemorySection::updateButtons);
    connect(m_addButton, &QPushButton::clicked, this, [this] { detach(addNote(this)); });
    // Enter starts a new line; Ctrl+Enter is the field's submit.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *submit = new QShortcut(keys, m_add, nullptr, nullptr, Qt::WidgetShortcut);
        connect(submit, &QShortcut::activated, this, [this] { detach(addNote(this)); });
    }

    connect(&memory, &MemoryController::changed, this, &MemorySection::rebuild);
    connect(&settings, &AssistantSettingsController::changed, this, &MemorySection::rebuild);
    rebuild();
}

void MemorySection::rebuild()
{
    if (!m_memory)
        return;
    const auto handover = m_focus->rebuilding();
    const MemoryController &memory = *m_memory;
    const std::optional<AssistantSettings> &settings = m_settings.settings();
    m_switch->setVisible(settings.has_value());
    if (settings) {
        const QSignalBlocker quiet(m_switch->toggle());
        m_switch->toggle()->setChecked(settings->memory);
    }
    // Held, not disabled, while any switch's save runs: the keyboard focus stays on it.
    m_switch->setHeld(m_settings.saving());

    if (m_failure) {
        m_failure->hide();
        m_failure->deleteLater();
        m_failure = nullptr;
    }
    const bool waiting = memory.loading() && !memory.loaded();
    m_ring->setVisible(waiting);
    const bool failed = !waiting && memory.error() && !memory.loaded();
    if (failed) {
        QPointer<MemoryController> target = m_memory;
        m_failure = new ErrorRetry(m_l10n, memory.error(), [target] {
            if (target)
                detach(target->load());
        }, this);
        m_failure->setObjectName(QStringLiteral("memory-failure"));
        layout()->addWidget(m_failure);
    }
    m_body->setVisible(!waiting && !failed);
    if (waiting || failed)
        return;

    m_empty->setVisible(memory.items().isEmpty());
    rebuildRows();
    updateButtons();
}

void MemorySection::rebuildRows()
{
    // An edited note that has gone (deleted elsewhere, replaced) closes its editor.
    const QList<Memory> &items = m_memory->items();
    if (m_editingId && std::none_of(items.begin(), items.end(), [&](const Memory &m) { return m.id == *m_editingId; }))
        m_editingId.reset();
    const auto shown = std::make_pair(items, m_editingId);
    if (m_shownRows == shown)
        return;
    m_shownRows = shown;
    clearLayout(m_rows);
    m_editor = nullptr;
    m_editorCount = nullptr;
    m_saveButton = nullptr;
    for (const Memory &memory : items)
        m_rows->addWidget(m_editingId == memory.id ? editorRow(memory) : noteRow(memory));
}

QWidget *MemorySection::noteRow(const Memory &memory)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *row = new NoteRow([this, memory] { startEditing(memory); });
    row->setObjectName(QStringLiteral("memory-") + memory.id);
    row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(4);
    auto *text = new QLabel(memory.text, row);
    text->setObjectName(QStringLiteral("memory-text-") + memory.id);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setFont(theme.text[VexarinTextTheme::BodyLarge].font);
    line->addWidget(text, 1);
    auto *edit = mutedIconButton(LineIcon::Pencil, strings.editMemory(), QStringLiteral("memory-edit-") + memory.id, row);
    auto *remove =
        mutedIconButton(LineIcon::Bin, strings.deleteMemory(), QStringLiteral("memory-delete-") + memory.id, row);
    // Every note has the same two buttons: a reader hears which note each one acts on.
    edit->setAccessibleName(strings.namedAction(strings.editMemory(), noteName(memory.text)));
    remove->setAccessibleName(strings.namedAction(strings.deleteMemory(), noteName(memory.text)));
    line->addWidget(edit, 0, Qt::AlignVCenter);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    connect(edit, &QToolButton::clicked, this, [this, memory] { startEditing(memory); });
    connect(remove, &QToolButton::clicked, this, [this, id = memory.id] { detach(deleteNote(this, id)); });
    return row;
}

QWidget *MemorySection::editorRow(const Memory &memory)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("memory-") + memory.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    m_editor = new LimitedTextEdit(maxLength, 1, 2, row);
    m_editor->setObjectName(QStringLiteral("memory-field-") + memory.id);
    m_editor->setPlainText(m_editorText);
    m_editor->moveCursor(QTextCursor::End);
    column->addWidget(m_editor);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_editorCount = smallLabel(QStringLiteral("memory-field-count-") + memory.id, m_editor->counterText(), theme, &TonalScheme::onSurfaceVariant);
    buttons->addWidget(m_editorCount, 1);
    auto *cancel = new QPushButton(strings.cancel(), row);
    cancel->setObjectName(QStringLiteral("memory-cancel-") + memory.id);
    cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    m_saveButton = new QPushButton(strings.save(), row);
    m_saveButton->setObjectName(QStringLiteral("memory-save-") + memory.id);
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this, editor = m_editor] {
        m_editorText = editor->toPlainText();
        updateButtons();
    });
    connect(cancel, &QPushButton::clicked, this, &MemorySection::closeEditor);
    connect(m_saveButton, &QPushButton::clicked, this, [this, memory] { detach(saveEdit(this, memory)); });
    // Focused at once, once it is on screen.
    QTimer::singleShot(0, m_editor, [editor = QPointer<LimitedTextEdit>(m_editor)] {
        if (editor)
            editor->setFocus(Qt::OtherFocusReason);
    });
    return row;
}

void MemorySection::updateButtons()
{
    if (!m_memory)
        return;
    // Add greys out once its note is in: the keyboard goes back to the field.
    const auto handover = m_focus->rebuilding();
    const MemoryController &memory = *m_memory;
    const bool canAdd = memory.canAdd();
    m_add->setEnabled(canAdd);
    m_full->setVisible(!canAdd);
    m_addCount->setText(m_add->counterText());
    m_addButton->setEnabled(canAdd && !memory.busy() && !m_add->toPlainText().trimmed().isEmpty());
    if (m_saveButton) {
        m_saveButton->setEnabled(!memory.busy() && !m_editorText.trimmed().isEmpty());
        m_editorCount->setText(m_editor->counterText());
    }
}

void MemorySection::startEditing(const Memory &memory)
{
    auto handover = m_focus->rebuilding();
    handover.prefer(QStringLiteral("memory-field-") + memory.id);
    m_editingId = memory.id;
    m_editorText = memory.text;
    m_shownRows.reset();
    rebuild();
}

void MemorySection::closeEditor()
{
    // Back to the note the editor stood for.
    auto handover = m_focus->rebuilding();
    if (m_editingId)
        handover.prefer(QStringLiteral("memory-edit-") + *m_editingId);
    m_editingId.reset();
    m_editorText.clear();
    rebuild();
}

void MemorySection::say(const QString &text)
{
    if (auto *snacks = VexarinSnackBarHost::of(this)) {
        snacks->hideCurrent();
        (void)snacks->showSnackBar(text);
    }
}

QCoro::Task<> MemorySection::saveEdit(QPointer<MemorySection> self, Memory memory)
{
    const QString text = self->m_editorText.trimmed();
    QPointer<MemoryController> controller = self->m_memory;
    if (text.isEmpty() || !controller || controller->busy())
        co_return;
    if (text == memory.text) {
        self->closeEditor();
        co_return;
    }
    const AppLocalizations l10n = self->m_l10n;
    try {
        auto editing = controller->edit(memory.id, text);
        co_await std::move(editing);
    } catch (const std::exception &e) {
        if (self)
            self->say(errorTextOf(l10n, e));
        co_return;
    }
    if (self && self->m_editingId == memory.id)
        self->closeEditor();
}

QCoro::Task<> MemorySection::addNote(QPointer<MemorySection> self)
{
    const QString text = self->m_add->toPlainText().trimmed();
    QPointer<MemoryController> controller = self->m_memory;
    if (text.isEmpty() || !controller || controller->busy() || !controller->canAdd())
        co_return;
    const AppLocalizations l10n = self->m_l10n;
    QStringList before;
    for (const Memory &memory : controller->items())
        before.append(memory.id);
    try {
        auto adding = controller->add(text);
        co_await std::move(adding);
    } catch (const std::exception &e) {
        if (self)
            self->say(errorTextOf(l10n, e));
        co_return;
    }
    if (!self)
        co_return;
    self->m_add->clear();
    // The keyboard goes on from the note it made.
    if (controller) {
        for (const Memory &memory : controller->items())
            if (!before.contains(memory.id))
                self->m_focus->focus(QStringLiteral("memory-edit-") + memory.id);
    }
}

QCoro::Task<> MemorySection::deleteNote(QPointer<MemorySection> self, QString id)
{
    // Taken first: the deletion's snack bars outlive the card.
    const QPointer<VexarinSnackBarHost> host = VexarinSnackBarHost::of(self);
    const AppLocalizations l10n = self->m_l10n;
    const VexarinErrorText words = l10n.auth ? l10n.auth->errorText() : VexarinErrorText::english();
    const QPointer<MemoryController> controller = self->m_memory;
    if (!controller)
        co_return;
    const PendingMemoryDeletePtr pending = controller->softDelete(id);
    if (!pending)
        co_return;
    if (self->m_editingId == id)
        self->closeEditor();
    if (host) {
        host->hideCurrent();
        VexarinSnackBarAction undo {l10n.strings.undo(), [controller, pending, self, id] {
                                        if (controller)
                                            controller->undoDelete(pending);
                                        // The keyboard goes on from the note that came back.
                                        if (self)
                                            self->m_focus->focus(QStringLiteral("memory-edit-") + id);
                                    }};
        auto offer = host->showSnackBar(l10n.strings.memoryDeleted(),
                                        {.action = std::move(undo), .duration = undoDuration});
        const VexarinSnackBarClosed why = co_await std::move(offer);
        if (why == VexarinSnackBarClosed::action)
            co_return;
    }
    if (!controller)
        co_return;
    try {
        auto committing = controller->commitDelete(pending);
        co_await std::move(committing);
    } catch (...) {
        if (host) {
            host->hideCurrent();
            (void)host->showSnackBar(words.of(std::current_exception()));
        }
    }
}

} // namespace lumaroq
