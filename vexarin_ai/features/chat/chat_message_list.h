#pragma once

#include "vexarin_ai/features/chat/message_bubble.h"

#include <QHash>
#include <QList>
#include <QScrollArea>

#include <functional>

class QVariantAnimation;

namespace lumaroq {

// The messages of one conversation, oldest first, as a vertical list of bubbles keyed by message
// id: 24 above and below, the chat column's insets at the sides, 24 between messages.
//
// Only the bubbles near the viewport exist. Every other message is a placeholder of the height its
// bubble had when last shown at this width, or of an estimate when it never was; a bubble is made
// as it comes near (a viewport above and below) and goes when it is far. A bubble whose height
// changes moves the messages after it; one above the viewport keeps what is seen in place. Keys,
// focus and the selection therefore never depend on a bubble having been made: the selection works
// on the messages' texts, and a bubble that holds the focus is kept.
//
// Text selection spans messages: a drag that starts on a message (past the toolkit's drag
// distance) selects every message from there to the one under the pointer; Ctrl+C, and Copy in the
// context menu, copies their texts (answers without their thinking section) separated by blank
// lines. A click without a drag goes to the bubble as usual.
class ChatMessageList : public QScrollArea {
    Q_OBJECT
public:
    explicit ChatMessageList(AnswerContext context, QWidget *parent = nullptr);
    ~ChatMessageList() override;

    // Replaces the rows: bubbles of ids still present are kept and given their new inputs, bubbles of
    // ids that went are deleted. Cheap for rows that are not shown.
    void setRows(QList<MessageBubbleInputs> rows);
    int rowCount() const { return int(m_rows.size()); }

    // The bubble made for the message, or null while it is a placeholder.
    MessageBubble *bubble(const QString &messageId) const;
    QList<MessageBubble *> bubbles() const;
    // The message's top in content coordinates, or -1.
    int rowTop(const QString &messageId) const;

    bool laidOut() const;
    // Within `slack` logical pixels of the end of the scroll range (or not laid out yet).
    bool nearEnd(int slack = 80) const;
    bool atEnd() const;
    void jumpToEnd();
    // Animates to the end in 200 ms with an ease-out curve.
    void animateToEnd();
    bool animating() const;

    // The selected messages' ids in order, and their text as Copy gives it.
    QStringList selectedIds() const;
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    void copySelection() const;

signals:
    // Every change of the scroll position or the scroll range.
    void scrolled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row {
        MessageBubbleInputs inputs;
        int height = 0;
        bool measured = false;
        int top = 0;
        MessageBubble *bubble = nullptr;
    };

    void relayout();
    void realise();
    int measure(MessageBubble *bubble, int width) const;
    int estimate(const Message &message, int width) const;
    int columnWidth() const;
    int columnLeft() const;
    int rowAt(int contentY) const;
    bool handleSelectionEvent(QWidget *target, QEvent *event);
    void updateSelectionOverlay();

    AnswerContext m_context;
    QWidget *m_canvas;
    QWidget *m_overlay;
    QList<Row> m_rows;
    QHash<QString, int> m_index;
    int m_layoutWidth = -1;
    bool m_realising = false;
    bool m_relayoutPending = false;
    QVariantAnimation *m_toEnd;
    // Selection by row index; -1: none.
    int m_anchor = -1;
    int m_extent = -1;
    QPoint m_pressAt;
    int m_pressRow = -1;
    bool m_dragging = false;
};

} // namespace lumaroq
