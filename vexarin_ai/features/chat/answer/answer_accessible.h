#pragma once

class QWidget;

namespace lumaroq {

// What a screen reader meets in an answer and in a user's message. The texts are drawn by our own
// views, so Qt would offer a reader nothing but fillers; these interfaces offer the text itself:
// - every SelectableText is a paragraph (a heading where it shows one, code too) that offers its text
//   through the text interface as SelectableText::readableText gives it, readable by character, word
//   and line and selectable: a reader's selection is the chat list's, the one Copy copies. A formula
//   inside it is a child of the role Equation that reads the formula's TeX; a link is a child of the
//   role Link named by its words (described by its title), a citation chip one named after its source,
//   and the press action follows either as a tap does;
// - a text that holds a table is a table (the table interface) whose children are its cells, row by
//   row, each offering its own text; the cells of the header rows are the columns' headers;
// - a list is a list of its items, its markers left out; an item is named by its text and is
//   checkable, and checked, where it is a task;
// - a formula on a row of its own is an Equation that reads its TeX.
// Installed once per process, by the first text or answer made.
void installAnswerAccessibility();

// Marks a list's container and the container of one of its items (checked: -1 for an item that is
// no task, else 0 or 1), for the interfaces above.
void markAnswerList(QWidget *list);
void markAnswerListItem(QWidget *item, int checked);

} // namespace lumaroq
