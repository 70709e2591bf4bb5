#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace lumaroq {

// What tests of PreviewLinkGate replace.
struct PreviewLinkGateOptions {
    // A steady clock, in milliseconds.
    std::function<qint64()> now = steadyMilliseconds;
    // How long a choice lasts: the engine asks for the navigation only after its helper process has handled the
    // click, which takes a while on a loaded machine.
    int windowMs = 2000;

    static qint64 steadyMilliseconds();
};

// A link the user chose, as PreviewLinkGate lets it out.
struct PreviewLinkChoice {
    enum class By {
        pointer,  // pressed with the primary button
        keyboard, // Enter on the link the user's Tab focused
    };
    By by = By::pointer;
    qint64 until = 0; // on the gate's clock: the choice is over from then on
};

// Which address the user's own hand lets a preview hand to the browser. The page is written by the assistant,
// which an outside page can steer, so neither its scripts nor the user's typing may choose what goes out: only a
// link that the user chose does, and only its own address, once.
//
// A link is chosen by a click of the primary button that was pressed while the engine showed that link under the
// pointer, or by Enter or Return on a link that the user's Tab (or Shift+Tab) moved the focus to. The engine reports
// both through one signal (the link under the pointer, else the focused one), so a report counts as the focus's
// only when it is the first after the user's Tab; every other report is the pointer's. A script cannot give the gate
// input (its events stay inside the engine; the gate hears the window system's only). It can still put a link of
// its own under the pointer or in the focus: the user's click or Enter then goes to that link, and only its address
// goes out.
//
// After a choice the address may go out once, for windowMs; any other address is refused, and a refusal uses
// nothing up. A new choice replaces the one before.
//
// What the link looked like, and whether its address changed while the user came to it, the gate cannot tell: for
// a choice taken, the preview's page asks the page itself (PreviewWebPage), by the way the link was chosen.
class PreviewLinkGate {
public:
    using Options = PreviewLinkGateOptions;

    explicit PreviewLinkGate(Options options = {});

    // The link that the engine shows as under the pointer or focused, empty for none.
    void linkReported(const QString &url);
    void pointerMoved();
    void buttonPressed(Qt::MouseButton button);
    void buttonReleased(Qt::MouseButton button);
    // A key the user pressed (Qt::Key).
    void keyPressed(int key);

    // The choice that lets the address go to the browser now, or none; given at most once for each choice.
    std::optional<PreviewLinkChoice> take(const QUrl &address);
    // Whether a choice that was taken still lasts: what is done for it later (a check that answers late) counts
    // only until its window ends.
    bool lasts(const PreviewLinkChoice &choice) const;

private:
    void choose(const QUrl &link, PreviewLinkChoice::By by);

    Options m_options;
    QUrl m_pointed; // the link under the pointer, as last reported
    QUrl m_pressed; // the link under the pointer when the primary button went down
    bool m_primaryDown = false;
    bool m_focusReportDue = false; // the user pressed Tab and the engine has not reported since
    QUrl m_focused;                // the link the user's Tab moved the focus to
    qint64 m_enterAt = -1;         // an Enter that came before the report of the Tab before it
    QUrl m_chosen;
    PreviewLinkChoice m_choice;
};

} // namespace lumaroq
