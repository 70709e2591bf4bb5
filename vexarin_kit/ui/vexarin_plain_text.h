#pragma once

#include <QString>

class QLabel;
class QWidget;

// Text from the service or the user, shown as it is. Qt reads a label's or a tooltip's text as markup whenever
// it looks like markup: a conversation titled "<img src=…><b>…</b>" would be drawn bold with a picture from the
// disk. Every label and tooltip that shows such text goes through these.

// A label that shows its text as plain text, whatever it holds.
QLabel *vexarinPlainLabel(const QString &text = QString(), QWidget *parent = nullptr);

// The tooltip text that shows the text as it is, spaces and line breaks kept; empty for an empty text (no tooltip).
// It is markup: give it to a widget only through vexarinSetPlainToolTip.
QString vexarinPlainToolTip(const QString &text);

// Shows the text as it is in the widget's tooltip, and makes the text itself the widget's accessible description:
// a reader takes the tooltip as the description of a widget that has none, and would read the tooltip's markup out.
// An empty text takes both away.
void vexarinSetPlainToolTip(QWidget *widget, const QString &text);
