#pragma once

#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/features/chat/approvals/approval_card.h"
#include "vexarin_ai/features/chat/message/working_line.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace lumaroq {

// What the status of one answer shows.
struct ChatStatusInputs {
    // The running turn's live line from `startedAt`, or a finished line of `elapsed`.
    bool live = false;
    QDateTime startedAt;
    std::chrono::milliseconds elapsed {0};
    std::optional<Task> task;
    // The task waits for the approval it carries: its card goes under the line, 8 below it.
    bool awaitingApproval = false;
    bool deciding = false;
    std::function<void()> onApprove;
    std::function<void()> onReject;
};

// The status view at the top of an answer: the working line and, while the turn's task waits for
// an approval, the approval card under it. Kept across refreshes so that the live line keeps its
// clock and the card its state; new inputs change only what changed.
class ChatStatusArea : public QWidget {
    Q_OBJECT
public:
    ChatStatusArea(ApprovalCardContext context, QWidget *parent = nullptr);

    void setInputs(ChatStatusInputs inputs);
    const ChatStatusInputs &inputs() const { return m_inputs; }
    WorkingLine *line() const { return m_line; }
    ApprovalCard *card() const { return m_card; }

private:
    ApprovalCardContext m_context;
    ChatStatusInputs m_inputs;
    QVBoxLayout *m_column;
    QPointer<WorkingLine> m_line;
    QPointer<ApprovalCard> m_card;
};

} // namespace lumaroq
