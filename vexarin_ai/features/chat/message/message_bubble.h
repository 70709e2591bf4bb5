#pragma once

#include "vexarin_ai/api/records/message.h"
#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/message/generated_images.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

class ReadAloudController;

// What the chat body hands one bubble. An action left empty is not offered.
struct MessageBubbleInputs {
    Message message;
    // The speaker of the Read aloud action; null: ReadAloudController::shared().
    ReadAloudController *readAloud = nullptr;
    FileBytes fileBytes;
    std::function<void()> onUndo;
    std::function<void()> onFork;
    std::function<void()> onEdit;
    std::function<void()> onRetryStronger;
    std::function<void()> onRegenerate;
    // The answer of the running turn.
    bool isCurrent = false;
    // The inline editor is open on this (user) message.
    bool editing = false;
    // The text put back into the editor after a failed edit.
    std::optional<QString> editDraft;
    std::function<void(const QString &)> onSubmitEdit;
    std::function<void()> onCancelEdit;
    // The body's status view (working line, approval card), placed at the top of an answer's column
    // and reparented there; null: none. The bubble then owns it: a view it is no longer given is
    // deleted (later), unless another bubble has taken it meanwhile.
    QPointer<QWidget> status;
};

// One message of the open conversation. A user message is plain text in a bubble at the end side
// (at most 80 % of the width), or the inline editor while it is edited; an answer is a column of
// the status view, the thinking section, the markdown, generated images, source chips and the
// failure and progress marks, under it the receipt line, the tools-unavailable note and the action
// row that shows on hover or while keyboard focus is inside the message.
//
// setInputs runs on every change of the chat controller and must stay cheap for a list of thousands:
// it changes only the parts whose inputs changed (the markdown view itself reuses finished blocks as
// an answer grows). Key texts carry the message id: "user-bubble-<id>", "edit-<id>", "thinking-<id>",
// "receipt-<id>", "tools-unavailable-<id>", and the actions "copy-reply-", "read-aloud-",
// "save-image-", "retry-stronger-", "regenerate-", "fork-", "undo-", "edit-message-" with the id.
class MessageBubble : public QWidget {
    Q_OBJECT
public:
    explicit MessageBubble(QWidget *parent = nullptr);
    explicit MessageBubble(AnswerContext context, QWidget *parent = nullptr);
    ~MessageBubble() override;

    void setInputs(MessageBubbleInputs inputs);
    const MessageBubbleInputs &inputs() const { return m_inputs; }

    // The picture boundary of an answer that Save as image captures; null for a user message.
    QWidget *answerColumn() const;
    // The action row is shown now (hovered, focus inside, or this answer is being read aloud).
    bool actionsShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
    MessageBubbleInputs m_inputs;
};

} // namespace lumaroq
