#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Keeps the keyboard focus inside a part of a window (a page's content, a settings card, a chat) whose widgets are
// built again, hidden or disabled while the user works in it. Left to itself, Qt passes the focus of a widget that is
// hidden or disabled to whatever follows it in the window's focus chain, and a rebuilt content follows everything
// else: the focus lands on the navigation (a page's Back, the sidebar's toggle), where one Space leaves the page.
//
// A change of the part's widgets is bracketed by a Handover (`const auto handover = keeper.rebuilding();`). When the
// focus was inside the part as it began and the change took it away (its control was hidden, disabled or deleted),
// the handover's end gives it, in this order, to
//   1. the control named by prefer() during the change, what the action made (the new note);
//   2. the control the focus was on, when it is usable again (a row hidden and shown again);
//   3. the control of the same key text in the rebuilt part (the Connect button of a card built again);
//   4. the fallback the keeper was given (a chat's composer);
//   5. the nearest control that stood beside it before the change and still does: the one after it (the row that
//      took the place of a deleted one), then the one before it; a control the change left disabled has done its
//      work (Save, Add) and looks before it first, to the field it acted on;
//   6. the part's first control, or else the first thing in it that has an accessible name (the text that says the
//      list is now empty), so that a reader says what the part now shows and Tab goes on from there.
// The focus is kept off the navigation meanwhile: a control hidden during the change lets go of the focus at once.
// A focus that never left its control, or that the change moved elsewhere on purpose, is left as it is.
//
// When the control the focus was on is not in the rebuilt part (a card shows a spinner in place of its button while
// it works), the keeper remembers it: a later change that brings a control of that key back gives it the focus again,
// provided the focus still stands where the keeper put it. Any other move of the focus forgets it.
//
// Controls are the part's visible, enabled widgets that Tab stops at; keys are their object names. Steps 5 and 6 take
// only controls that have a key: the parts of a widget without one (a scroll area's frame) are no place for the focus.
class VexarinFocusKeeper : public QObject {
    Q_OBJECT
public:
    // fallback may be empty or give null: where a lost focus goes before the neighbours are tried.
    explicit VexarinFocusKeeper(QWidget *scope, std::function<QWidget *()> fallback = {});

    class Handover {
    public:
        explicit Handover(VexarinFocusKeeper &keeper);
        ~Handover();
        Handover(const Handover &) = delete;
        Handover &operator=(const Handover &) = delete;

        // The control of that key takes the focus at the end (when the focus was inside the part).
        void prefer(const QString &key) { m_preferred = key; }

    private:
        friend class VexarinFocusKeeper;
        class Watch;

        void noteNeighbours();
        QWidget *neighbour();
        QWidget *target();

        VexarinFocusKeeper &m_keeper;
        // A handover inside another of the same keeper leaves the work to the outer one.
        bool m_active = false;
        QPointer<QWidget> m_was;
        QString m_wasKey;
        bool m_lost = false;
        bool m_carriesWish = false;
        QString m_preferred;
        // The keys of the part's controls in reading order as the change began, with the focused one at m_at.
        QStringList m_keys;
        int m_at = -1;
        Watch *m_watch = nullptr;
    };

    [[nodiscard]] Handover rebuilding() { return Handover(*this); }

    // What an action made, once it is there: gives the focus to the control of that key in the part, when the focus is
    // inside the part or nowhere (during a change: at its end). False when the focus is elsewhere or no such control is
    // shown.
    bool focus(const QString &key);

    QWidget *scope() const { return m_scope; }
    // The part's first usable control of that key, or null.
    QWidget *find(const QString &key) const;

    // Whether the focus may be put on the widget: shown, enabled and a stop of Tab.
    static bool usable(const QWidget *w);

private:
    void give(QWidget *w);
    void forget();

    QPointer<QWidget> m_scope;
    std::function<QWidget *()> m_fallback;
    Handover *m_open = nullptr;
    bool m_giving = false;
    // The key of a control a change took away, and the control the focus was put on in its place.
    QString m_wanted;
    QPointer<QWidget> m_standIn;
};

// Gives w the focus once it is shown, at once when it is: a page that asks for the focus before its content has loaded
// gets it when the content comes. Nothing happens when the focus moves anywhere else in the meantime or w goes.
void vexarinFocusWhenShown(QWidget *w);
