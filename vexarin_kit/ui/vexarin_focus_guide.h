#pragma once

#include "vexarin_kit/ui/vexarin_key_router.h"

#include <QObject>

class QWidget;

// Keeps the keyboard's focus where the user can follow it, in every window of the application:
//
// - Tab and Shift+Tab go through a window's controls in reading order (vexarin_reading_order.h): the
//   window's focus chain is put in that order as each of them is pressed, before the focused control
//   sees it, so that it holds however the window's widgets were made since.
// - A Tab that enters a scroll area from outside lands on the area's first control in view (Shift+Tab:
//   its last), not on one scrolled away from where the user reads; the area's other controls come on
//   the next presses.
// - A control focused by the keyboard (Tab, Shift+Tab, a shortcut) or by the program is scrolled into
//   view in every scroll area it lies in, innermost first, with room around it. One taller than the
//   view that is partly in view stays: it brings its own place (a caret, a row) into view. A click or
//   a window coming back to the front scrolls nothing.
//
// The guide acts on what the application does while it lives; the program makes one, instance(), at its
// start. It consumes no event.
class VexarinFocusGuide : public QObject {
    Q_OBJECT
public:
    // The application's guide, made on first use and living as long as the application.
    static VexarinFocusGuide &instance();

    explicit VexarinFocusGuide(QObject *parent = nullptr);
    ~VexarinFocusGuide() override;

    // Scrolls the widget into view in each scroll area around it, as keyboard focus does.
    static void bringIntoView(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beforeTab(bool forward);

    VexarinKeyHandlerToken m_keys;
};
