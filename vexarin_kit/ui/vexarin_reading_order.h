#pragma once

#include <QList>

class QWidget;

// Reading order: how a reader meets the controls of a window on the screen, which is the order Tab goes
// through them. Widgets are made, re-parented and replaced in whatever order the program builds them (a
// sidebar made again when it slides back in, a list's rows as they come into view, a panel swapped for
// another), and Qt's focus chain follows that order; the screen does not.
//
// The order is the widget tree's, with the children of each widget taken by where they stand in it:
// top to bottom, and within a row from the start to the end (from the right in a right-to-left layout).
// Children whose heights overlap stand in one row, so a column beside another is read whole before it.
// A focusable widget comes before what it contains. A widget whose focus goes to a proxy inside it is one
// stop, its insides its own affair. Hidden widgets and other windows are left out.

// The widgets under root (root included) that Tab can reach, in reading order: those of the window when
// root is one, else those of root's subtree. Disabled ones are included, as Tab's order keeps their place.
QList<QWidget *> vexarinReadingOrder(QWidget *root);

// Makes the focus chain of the widget's window follow the reading order of its controls, from its first
// control to its last and on to the first again; gives that order.
QList<QWidget *> vexarinFollowReadingOrder(QWidget *window);
