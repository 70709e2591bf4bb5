#pragma once

#include "vexarin_ai/bridge/local_files/text_diff.h"
#include "vexarin_ai/features/chat/approvals/mono_box.h"

#include <QList>

namespace lumaroq {

// A unified diff as one selectable monospace text, one run per line: added lines in the primary
// colour on a tint of it, removed lines in the error colour on a tint of it, context lines plain,
// hunk headers and the cut line in the muted colour.
//
// Key text: "local-diff".
class DiffView : public MonoText {
    Q_OBJECT
public:
    explicit DiffView(QList<DiffLine> lines, QWidget *parent = nullptr);

    const QList<DiffLine> &lines() const { return m_lines; }
    // The colour and background a line of that kind is drawn in (no background: transparent).
    QColor foregroundOf(DiffKind kind) const;
    QColor backgroundOf(DiffKind kind) const;

private:
    void render();

    QList<DiffLine> m_lines;
};

} // namespace lumaroq
