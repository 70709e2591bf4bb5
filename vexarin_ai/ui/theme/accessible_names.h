#pragma once

#include <QString>

class QWidget;

namespace lumaroq {

// Gives a control that a screen reader meets the name the code would otherwise leave it without: a
// button with no text of its own takes its tool tip (or, lacking one, the texts of the labels inside
// it); a text field with no label (a QLabel whose buddy it is) takes its placeholder. The name follows
// the tip and the placeholder as they change, checked again whenever the control shows or takes the
// focus; a name the code set itself is never replaced. The house style follows every widget it polishes.
void followAccessibleName(QWidget *widget);

// The name that rule gives the widget now; empty when it needs none of ours.
QString fallbackAccessibleName(const QWidget *widget);

} // namespace lumaroq
