#include "vexarin_ai/features/chat/page/chat_status_area.h"

#include <QVBoxLayout>

namespace lumaroq {

ChatStatusArea::ChatStatusArea(ApprovalCardContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chat-status"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

void ChatStatusArea::setInputs(ChatStatusInputs inputs)
{
    m_inputs = std::move(inputs);
    if (!m_line) {
        TaskViewContext taskContext;
        taskContext.directory = m_context.directory;
        taskContext.clock = m_context.clock;
        taskContext.strings = m_context.l10n.strings;
        m_line = new WorkingLine(std::nullopt, std::nullopt, std::nullopt, taskContext, this);
        // As wide as the answer: the opened steps wrap at its width, and the height measured for
        // that width is the one they get (an aligned line would be narrower than it was measured).
        m_column->addWidget(m_line);
    }
    if (m_inputs.live)
        m_line->setLive(m_inputs.startedAt, m_inputs.task);
    else
        m_line->setFinished(m_inputs.elapsed, m_inputs.task);

    const bool card = m_inputs.awaitingApproval && m_inputs.task && m_inputs.task->approval;
    if (!card) {
        if (m_card) {
            m_card->hide();
            m_card->deleteLater();
            m_card = nullptr;
        }
        return;
    }
    // The card's buttons call whatever the latest inputs hold.
    const auto approve = [this] {
        if (m_inputs.onApprove)
            m_inputs.onApprove();
    };
    const auto reject = [this] {
        if (m_inputs.onReject)
            m_inputs.onReject();
    };
    if (!m_card) {
        m_card = new ApprovalCard(*m_inputs.task->approval, approve, reject, m_inputs.deciding, m_context, this);
        m_column->addWidget(m_card);
    } else {
        m_card->setApproval(*m_inputs.task->approval);
        m_card->setDeciding(m_inputs.deciding);
    }
}

} // namespace lumaroq
