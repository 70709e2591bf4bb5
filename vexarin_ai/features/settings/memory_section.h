#pragma once

#include "vexarin_ai/api/records/memory.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class VexarinFocusKeeper;

namespace lumaroq {

class AssistantSettingsController;
class HouseSwitchRow;
class LimitedTextEdit;
class MemoryController;
class ProgressRing;

// The memory card of the assistant settings, rebuilt whenever either controller notifies: the
// memory switch (once the assistant settings are loaded; held while they save), then the notes
// with inline editing and deletion with Undo, then the field to add a note. Before the first
// successful load: a progress ring, or the error view with a retry.
//
// One add or edit at a time (the controller's busy()); a field holds at most maxLength characters
// with a counter. A deletion hides the snack bar shown, offers Undo for undoDuration and is sent
// when that offer closes any other way; its snack bar belongs to the window, so a deletion still
// offered when the card goes is committed through the disposed controller (see MemoryController).
//
// The card keeps the keyboard focus through its rebuilds (VexarinFocusKeeper): a note added or brought back by Undo
// takes it on its Edit button, an editor opened takes it, and one closed hands it back to its note's Edit.
//
// Key texts: "memory-card", "setting-memory", "memory-loading", "memory-empty", "memory-" and
// "memory-edit-", "memory-delete-", "memory-field-", "memory-save-", "memory-cancel-" followed by a
// note's id, "memory-add-field", "memory-add-count", "memory-full", "memory-add".
class MemorySection : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxLength = 1000;
    static constexpr std::chrono::milliseconds undoDuration {5000};

    MemorySection(MemoryController &memory, AssistantSettingsController &settings, AppLocalizations l10n,
                  QWidget *parent = nullptr);

    // The id of the note being edited, if any.
    const std::optional<QString> &editingId() const { return m_editingId; }
    // Starts editing the note: the editor holds its text (an unsaved edit of another note is dropped).
    void startEditing(const Memory &memory);

private:
    void rebuild();
    void rebuildRows();
    void updateButtons();
    QWidget *noteRow(const Memory &memory);
    QWidget *editorRow(const Memory &memory);
    void closeEditor();

    static QCoro::Task<> saveEdit(QPointer<MemorySection> self, Memory memory);
    static QCoro::Task<> addNote(QPointer<MemorySection> self);
    static QCoro::Task<> deleteNote(QPointer<MemorySection> self, QString id);
    void say(const QString &text);

    QPointer<MemoryController> m_memory;
    AssistantSettingsController &m_settings;
    AppLocalizations m_l10n;
    VexarinFocusKeeper *m_focus;
    std::optional<QString> m_editingId;
    QString m_editorText;

    HouseSwitchRow *m_switch = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_failure = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
    LimitedTextEdit *m_add = nullptr;
    QLabel *m_addCount = nullptr;
    QLabel *m_full = nullptr;
    QPushButton *m_addButton = nullptr;
    LimitedTextEdit *m_editor = nullptr;
    QLabel *m_editorCount = nullptr;
    QPushButton *m_saveButton = nullptr;
    // What the rows were last built from: rows built again lose the focus and the pointer.
    std::optional<std::pair<QList<Memory>, std::optional<QString>>> m_shownRows;
};

} // namespace lumaroq
