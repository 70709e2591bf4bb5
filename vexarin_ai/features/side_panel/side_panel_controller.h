#pragma once

#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/side_panel/side_panel_content.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <optional>

namespace lumaroq {

enum class SidePanelTab { code, preview };

// What the side panel shows: one piece of code or nothing (closed), the tab, and the panel's share of the
// split's width. One per home shell, which disposes it; nothing of it outlives the process. The tab and the
// fraction survive closing and opening.
class SidePanelController : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr double kInitialFraction = 0.45;
    static constexpr double kMinFraction = 0.1;
    static constexpr double kMaxFraction = 0.9;

    explicit SidePanelController(QObject *parent = nullptr);

    const std::optional<SidePanelContent> &content() const { return m_content; }
    SidePanelTab tab() const { return m_tab; }
    double fraction() const { return m_fraction; }
    // There is content and it has a preview page.
    bool canPreview() const { return m_content && m_page.has_value(); }
    // The preview page of the content, none when closed or not previewable.
    const std::optional<QString> &page() const { return m_page; }

    // Shows the code, replacing what was shown; the preview tab when asked for and possible, else the code tab.
    // Notifies every time, also for the same code again.
    void open(const QString &code, const std::optional<QString> &language, bool preview, const QString &title);
    // The preview tab is ignored while the content cannot be previewed; notifies only on a change.
    void select(SidePanelTab tab);
    // Empties the panel; notifies only when something was shown.
    void close();
    // Clamped to 0.1 … 0.9; notifies only when the stored value changes.
    void setFraction(double fraction);

private:
    std::optional<SidePanelContent> m_content;
    std::optional<QString> m_page;
    SidePanelTab m_tab = SidePanelTab::code;
    double m_fraction = kInitialFraction;
};

// The answers' context with their code blocks' open-in-panel and Preview going to the panel; unchanged without one.
AnswerContext withSidePanel(AnswerContext context, SidePanelController *panel);

} // namespace lumaroq
