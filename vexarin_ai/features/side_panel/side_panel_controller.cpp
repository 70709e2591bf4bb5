#include "vexarin_ai/features/side_panel/side_panel_controller.h"

#include <QPointer>
#include <QtGlobal>

namespace lumaroq {

SidePanelController::SidePanelController(QObject *parent) : ChangeNotifier(parent) { }

void SidePanelController::open(const QString &code, const std::optional<QString> &language, bool preview,
                               const QString &title)
{
    m_content = SidePanelContent{.title = title, .language = language, .code = code};
    m_page = m_content->page();
    m_tab = preview && canPreview() ? SidePanelTab::preview : SidePanelTab::code;
    notify();
}

void SidePanelController::select(SidePanelTab tab)
{
    if (tab == SidePanelTab::preview && !canPreview())
        return;
    if (tab == m_tab)
        return;
    m_tab = tab;
    notify();
}

void SidePanelController::close()
{
    if (!m_content)
        return;
    m_content.reset();
    m_page.reset();
    notify();
}

void SidePanelController::setFraction(double fraction)
{
    const double clamped = qBound(kMinFraction, fraction, kMaxFraction);
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    notify();
}

AnswerContext withSidePanel(AnswerContext context, SidePanelController *panel)
{
    if (!panel)
        return context;
    QPointer<SidePanelController> target(panel);
    context.openInPanel = [target](const SidePanelRequest &request) {
        if (target)
            target->open(request.code, request.language, request.preview, request.title);
    };
    return context;
}

} // namespace lumaroq
