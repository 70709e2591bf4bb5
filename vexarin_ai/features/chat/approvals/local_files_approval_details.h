#pragma once

#include "vexarin_ai/features/chat/approvals/change_preview.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace lumaroq {

class ProgressRing;

// The body of an approval of this PC's local files server for "write_file", "edit_file" and
// "run_command": the command and its folder, or the file change as a diff computed on this PC
// against the file as it is now, with a note when the change cannot be shown exactly or would be
// refused or fail. Only reads files.
//
// A preview is computed when the details are first shown and again for another tool, another
// workspace list (compared as their folders joined by line breaks) or other arguments: object
// arguments of a newly received approval always count as other (so the preview follows the file
// while the approval waits), text arguments only when the text differs. The previous preview stays
// on screen meanwhile, a replaced computation runs on but only the latest one is shown, and one
// that fails leaves what was shown (the progress indicator when nothing was).
//
// Key texts: "local-command", "local-cwd", "local-path", "local-new-file", "local-note",
// "local-no-changes", "local-diff", "local-progress".
class LocalFilesApprovalDetails : public QWidget {
    Q_OBJECT
public:
    LocalFilesApprovalDetails(QString tool, Json arguments, QStringList workspaces, AppStrings strings = AppStrings(),
                              QWidget *parent = nullptr);

    // A new build: newlyReceived when the arguments come from a newly received approval.
    void update(const QString &tool, const Json &arguments, const QStringList &workspaces, bool newlyReceived);

    const std::optional<ChangePreview> &preview() const { return m_preview; }
    // How many previews have been started (for tests of when one is computed).
    int computations() const { return m_computations; }

signals:
    // A finished preview was put on screen.
    void previewShown();
    // The content was made again (its widgets are new).
    void rendered();

private:
    void compute();
    void render();
    void clearContent();

    QString m_tool;
    Json m_arguments;
    QStringList m_workspaces;
    AppStrings m_strings;
    std::optional<ChangePreview> m_preview;
    quint64 m_latest = 0;
    int m_computations = 0;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

} // namespace lumaroq
