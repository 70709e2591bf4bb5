#pragma once

#include "vexarin_ai/api/records/recipe.h"
#include "vexarin_ai/features/chat/turn/task_poller.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace lumaroq {

class AppServices;
class ApprovalCard;
class ConnectionDirectory;
class HouseSwitch;
class MeController;
class RecipeRunSheetState;
class TaskStepsView;

// The form that runs one recipe and then follows its task: the recipe's name and description;
// while no task is known the inputs (one per parameter in the recipe's order, or one free-text
// field for a recipe without parameters) and Run; once a task is known its steps, the approval it
// waits for and its answer; below, the balance notice or the last failure. Nothing is validated
// while typing: Run validates every field at once and shows each message under its field.
//
// The sheet owns its state (RecipeRunSheetState); dispose(), which its destruction runs too, stops
// the polling, and nothing that arrives afterwards changes the sheet.
//
// Key texts: "recipe-run-form" (the sheet's content), "recipe-sheet-title", "recipe-sheet-description", "recipe-text" (the free text),
// "recipe-param-" followed by the parameter's name (its text field or switch) and that key
// followed by "-help" and "-error", "recipe-run", "recipe-task" (the steps), the approval card's
// own keys, "recipe-answer", "balance-too-low" and "recipe-error".
class RecipeRunSheet : public QWidget {
    Q_OBJECT
public:
    RecipeRunSheet(AppServices &services, MeController *me, ConnectionDirectory *directory, Recipe recipe,
                   QWidget *parent = nullptr, AppLocalizations l10n = AppLocalizations::forLocale(QLocale()),
                   TaskPollerOptions pollerOptions = {});
    ~RecipeRunSheet() override;

    RecipeRunSheetState &state() const { return *m_state; }
    // Validates the form and, when every field passes, starts the run.
    void run();
    void dispose();

private:
    struct TextField {
        QLineEdit *edit = nullptr;
        QLabel *error = nullptr;
    };

    void buildInputs(QVBoxLayout *column);
    QWidget *textField(const RecipeParam &param, QWidget *parent);
    QWidget *switchRow(const RecipeParam &param, QWidget *parent);
    bool validate();
    void sync();
    void syncTask();
    void applyColours();

    AppLocalizations m_l10n;
    RecipeRunSheetState *m_state;
    QPointer<ConnectionDirectory> m_directory;
    QHash<QString, TextField> m_fields;
    QHash<QString, bool> m_flags;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_inputs = nullptr;
    QPlainTextEdit *m_freeText = nullptr;
    QPushButton *m_run = nullptr;
    QVBoxLayout *m_taskColumn = nullptr;
    TaskStepsView *m_steps = nullptr;
    ApprovalCard *m_card = nullptr;
    QLabel *m_answer = nullptr;
    QWidget *m_balance = nullptr;
    QLabel *m_error = nullptr;
    bool m_cardDeciding = false;
    bool m_disposed = false;
};

// Opens the run sheet of a recipe over context's window as a bottom sheet that may take the whole
// height and scrolls with its content; completes when it closes, with whether it started a run.
// Closing it, in any state, disposes the sheet. The sheet gets no device service: an approval
// shows local file changes as it does without the bridge.
QCoro::Task<bool> showRecipeRun(QWidget *context, AppServices &services, MeController *me, ConnectionDirectory *directory,
                            Recipe recipe, AppLocalizations l10n = AppLocalizations::forLocale(QLocale()),
                            TaskPollerOptions pollerOptions = {});

} // namespace lumaroq
