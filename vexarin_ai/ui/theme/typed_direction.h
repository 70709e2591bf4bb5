#pragma once

class QWidget;

namespace lumaroq {

// Makes a text field read in the direction of what is typed into it, as a field marked dir="auto"
// does: the first strong letter of its text decides, and the empty field reads in the window's
// direction, where its placeholder stands. The house style follows every field it polishes.
//
// A line edit already lays its text out by the text's direction; only its empty state would start
// at the left of a right-to-left window. A plain text edit lays every paragraph out by the text
// option of its document, whose default alignment Qt takes as the left edge whatever the text, so
// Arabic typed there would start at the left while the placeholder sits right. The field's
// alignment and base direction follow its text as it changes and the window's direction.
//
// A field whose code chose an alignment of its own (centred, say) keeps it.
void followTypedDirection(QWidget *widget);

} // namespace lumaroq
