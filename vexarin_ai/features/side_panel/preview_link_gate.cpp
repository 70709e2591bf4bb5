#include "vexarin_ai/features/side_panel/preview_link_gate.h"

#include <QElapsedTimer>

namespace lumaroq {

PreviewLinkGate::PreviewLinkGate(Options options) : m_options(std::move(options)) {}

qint64 PreviewLinkGateOptions::steadyMilliseconds()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

void PreviewLinkGate::linkReported(const QString &url)
{
    const QUrl link(url);
    if (!m_focusReportDue) {
        m_pointed = link;
        return;
    }
    m_focusReportDue = false;
    m_focused = link;
    if (m_enterAt >= 0 && m_options.now() - m_enterAt < m_options.windowMs)
        choose(link, PreviewLinkChoice::By::keyboard);
    m_enterAt = -1;
}

void PreviewLinkGate::pointerMoved()
{
    // A report after the pointer moved may be the pointer's: it cannot be told from the focus's any more.
    m_focusReportDue = false;
    m_enterAt = -1;
}

void PreviewLinkGate::buttonPressed(Qt::MouseButton button)
{
    // A click moves the focus where the user did not Tab to.
    m_focusReportDue = false;
    m_focused.clear();
    m_enterAt = -1;
    m_primaryDown = button == Qt::LeftButton;
    m_pressed = m_primaryDown ? m_pointed : QUrl();
}

void PreviewLinkGate::buttonReleased(Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_primaryDown)
        return;
    m_primaryDown = false;
    choose(m_pressed, PreviewLinkChoice::By::pointer);
    m_pressed.clear();
}

void PreviewLinkGate::keyPressed(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_focusReportDue = true;
        m_focused.clear();
        m_enterAt = -1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_focused.isEmpty())
            choose(m_focused, PreviewLinkChoice::By::keyboard);
        else if (m_focusReportDue)
            // The user was quicker than the engine's report of where the Tab went.
            m_enterAt = m_options.now();
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        break;
    default:
        // Typing, whichever element has the focus, chooses nothing and ends what the Tab chose: the page may have
        // moved the focus meanwhile, or rewritten the link.
        m_focusReportDue = false;
        m_focused.clear();
        m_enterAt = -1;
        break;
    }
}

void PreviewLinkGate::choose(const QUrl &link, PreviewLinkChoice::By by)
{
    if (link.isEmpty())
        return;
    m_chosen = link;
    m_choice = {.by = by, .until = m_options.now() + m_options.windowMs};
}

std::optional<PreviewLinkChoice> PreviewLinkGate::take(const QUrl &address)
{
    if (m_chosen.isEmpty() || !lasts(m_choice) || address != m_chosen)
        return std::nullopt;
    m_chosen.clear();
    return m_choice;
}

bool PreviewLinkGate::lasts(const PreviewLinkChoice &choice) const
{
    return m_options.now() < choice.until;
}

} // namespace lumaroq
