#pragma once

#include "vexarin_ai/features/side_panel/preview_link_gate.h"

#include <QString>
#include <QWebEngineScript>

namespace lumaroq {

// The program's own script in every preview page, which tells whether the link the user chose was one they could
// see, at the address it had when they came to it. The gate (PreviewLinkGate) knows that the user's hand chose a
// link; only the page knows what the link looked like, and a page can lay a link nobody sees over a button, or
// rewrite a link's address (with what the user typed) while the pointer rests on it.
//
// It runs in the program's own world beside the page's (ApplicationWorld): the page cannot reach its variables,
// and its built-in objects and DOM functions are copies of its own, which the page cannot replace. It starts with
// each document of the main frame, so its listeners (capturing, on the window) hear every event before any of the
// page's, and it heeds the window system's input only (isTrusted). It records:
// - the link under the pointer and its address when the pointer came onto it, and the same for the focus;
// - at a press of the primary button (or Enter), the link pressed (or focused), whether it could be seen then
//   (before the page's own handlers of that press ran), and the address recorded when the pointer (or the
//   focus) came to it.
// Asked with previewChosenLinkQuestion, it answers once for each press: the link's address when the link could be
// seen and its address now is the one it had when the pointer (or the focus) came, else an empty text.
//
// Seen means: a box of some size, and inside it something painted (text in a colour that is not transparent, a
// background, a border, an outline, a shadow, a picture or a control, an SVG shape with a fill or a stroke) that is
// not hidden and whose own and ancestors' opacity (filters' included) multiply to 0.1 or more. What the page's
// styles say outright is all it reads: colours like the background behind them, a transparent picture, or a
// visible element laid over the link without taking the pointer still pass. A link that it cannot see into (inside
// a frame of the page, or a closed shadow root) is never answered for.
QWebEngineScript previewSeenLinkScript();

// The script that asks previewSeenLinkScript, in its world, about the link chosen the given way.
QString previewChosenLinkQuestion(PreviewLinkChoice::By by);

} // namespace lumaroq
