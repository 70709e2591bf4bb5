#pragma once

#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/theme/app_theme.h"

#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace lumaroq {

// The reasoning section of an answer above its body: a header row ("Thinking…" while the section is
// being written, else "Thought process") that folds a body holding the thinking text beside a rule.
// A live section shows open and a finished one closed until the user toggles the header; from then
// on the user's choice holds for the block's life, through every setContent(). The body is left out
// for an empty text. Leaves 10 pixels below itself.
//
// Key texts: the header "thinking-toggle", the body's text "thinking-text". The bubble keeps the
// block under "thinking-" and the message id, so that its rebuilds keep the user's choice.
class ThinkingBlock : public QWidget {
    Q_OBJECT
public:
    ThinkingBlock(const QString &text, bool live, const AppTheme &theme, const AppStrings &strings,
                  QWidget *parent = nullptr);

    // A rebuild with the section as it now stands.
    void setContent(const QString &text, bool live);

    const QString &text() const { return m_text; }
    bool live() const { return m_live; }
    // The user's choice; none until the header was first toggled.
    const std::optional<bool> &expanded() const { return m_expanded; }
    bool shownExpanded() const { return m_expanded.value_or(m_live); }

    // The header's label as shown now.
    QString label() const;

private:
    class Header;
    class Body;
    void toggle();
    void refresh();

    QString m_text;
    bool m_live = false;
    std::optional<bool> m_expanded;
    AppTheme m_theme;
    AppStrings m_strings;
    Header *m_header = nullptr;
    Body *m_body = nullptr;
};

} // namespace lumaroq
