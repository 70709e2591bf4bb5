#pragma once

#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/features/chat/message/message_bubble.h"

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
// bubble had when last shown, or of an estimate when it never was; a bubble is made, with its inputs
// asked for then, as it comes near (a viewport above and below) and goes when it is far. A bubble
// whose height changes moves the messages after it. Keys and focus therefore never depend on a
// bubble having been made, and a bubble that holds the focus is kept. The work of a change, a
// scroll or a growing answer is that of the bubbles made and of the messages after a height change,
// never a walk over every message's contents.
//
// The list keeps to its end while it is there: from the start, once it has been brought there (a new
// message, the jump button) or whenever it finds itself there, while bubbles take their real heights
// and an answer grows, however much at once and however late its pictures and formulas come, until
// the user scrolls away; scrolled away, a height change above keeps what is seen in place.
//
// The whole list is one text selection: a press on a message and a drag (past the toolkit's drag
// distance) selects the text from there to the point under the pointer, across messages and their
// blocks; Shift+click extends it, a double click selects a word. The list tells each text of the
// bubbles it made which range to paint. Ctrl+C, and Copy in the context menu, copy the selected text
// in reading order, a blank line between paragraphs; a message with no bubble made (far away) counts
// whole. A click without a drag goes to the bubble as usual, so links stay clickable. A screen
// reader selects in one text through the same selection.
class ChatMessageList : public QScrollArea, public TextSelectionOwner {
    Q_OBJECT
public:
    explicit ChatMessageList(AnswerContext context, QWidget *parent = nullptr);
    ~ChatMessageList() override;

    // What a bubble is given for a message; asked for only while the message's bubble exists.
    using InputsOf = std::function<MessageBubbleInputs(const Message &message)>;

    // Replaces the rows: bubbles of ids still present are kept and given their new inputs, bubbles of
    // ids that went are deleted. Cheap for rows that are not shown.
    void setRows(const QList<Message> &messages, InputsOf inputsOf);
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
    // Counts the user's own scrolls: a follow-up planned before one of them must not undo it.
    int userScrolls() const { return m_userScrolls; }

    // The ids of the messages the selection spans in order, and its text as Copy gives it.
    QStringList selectedIds() const;
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    void copySelection() const;
    void selectText(SelectableText &text, int from, int to) override;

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
        Message message;
        int height = 0;
        bool measured = false;
        int top = 0;
        // What the estimate needs of the content, counted once per content.
        int characters = -1;
        int newlines = 0;
        MessageBubble *bubble = nullptr;
    };

    // One end of the selection: a message, one of its texts in reading order, a position in that text.
    struct TextPoint {
        int row = -1;
        int text = 0;
        int position = 0;
        auto operator<=>(const TextPoint &) const = default;
    };

    void relayout();
    void realise();
    void makeBubble(int row, int left, int width);
    // The rows from `row` on are placed anew on the next layout.
    void moved(int row) { m_placeFrom = std::min(m_placeFrom, row); }
    int measure(MessageBubble *bubble, int width) const;
    int estimate(Row &row, int width) const;
    int columnWidth() const;
    int columnLeft() const;
    int rowAt(int contentY) const;
    // Moves the list as the list itself does (following the end, keeping what is seen), not as the user does.
    void scrollOwnTo(int value);
    bool handleSelectionEvent(QWidget *target, QEvent *event);
    bool hasSelection() const;
    std::pair<TextPoint, TextPoint> ordered() const;
    // The texts of the message's bubble in reading order; none while it is a placeholder.
    QList<SelectableText *> textsOf(int row) const;
    TextPoint pointAt(QPoint canvasPoint) const;
    std::pair<int, int> rangeIn(int row, int text, int length) const;
    void paintSelection();

    AnswerContext m_context;
    QWidget *m_canvas;
    QList<Row> m_rows;
    QHash<QString, int> m_index;
    InputsOf m_inputsOf;
    // The rows with a bubble, in order.
    QList<int> m_made;
    // The first row whose top may be stale; past the end when none is.
    int m_placeFrom = 0;
    int m_layoutWidth = -1;
    bool m_realising = false;
    bool m_relayouting = false;
    bool m_relayoutPending = false;
    // Kept at the end of the scroll range while the range changes; cleared by a scroll of the user's
    // away from the end. An empty list is at its end.
    bool m_pinned = true;
    int m_ownScroll = 0;
    int m_userScrolls = 0;
    QVariantAnimation *m_toEnd;
    TextPoint m_anchor;
    TextPoint m_extent;
    TextPoint m_pressPoint;
    QPoint m_pressAt;
    bool m_pressing = false;
    bool m_dragging = false;
    bool m_painted = false; // some text paints a selected range
};

} // namespace lumaroq
