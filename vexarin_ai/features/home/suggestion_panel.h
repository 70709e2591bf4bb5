#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QFrame>
#include <QString>

#include <functional>

namespace lumaroq {

struct AppLocalizations;

// One suggestion group of the empty home, as its chips name it.
struct SuggestionGroup {
    QString id;
    LineIcon icon;
    bool needsBridge = false;
};

// The six groups in the order they show; "blender" only where the desktop bridge is there.
const QList<SuggestionGroup> &suggestionGroups();

// The open group's five suggestions under a header of its icon, title and a close button
// ("suggestion-panel-close"), in a surface-coloured box of the house shape (cut 14). A row
// ("suggestion-task-<group>-<n>") shows its text without the trailing white space, on at most two
// lines; picking it hands over the full text, trailing spaces and line breaks included.
class SuggestionPanel : public QFrame {
    Q_OBJECT
public:
    SuggestionPanel(const AppLocalizations &l10n, const SuggestionGroup &group, std::function<void()> onClose,
                    std::function<void(const QString &)> onPick, QWidget *parent = nullptr);

    const QString &groupId() const { return m_groupId; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_groupId;
};

} // namespace lumaroq
