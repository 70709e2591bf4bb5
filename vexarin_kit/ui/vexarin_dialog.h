#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

class VexarinNavigator;

// A house-shaped modal dialog. It is a frameless window laid over the whole window it was opened
// from: a dimmed barrier with the panel (the cut-corner surface holding the content) in its middle.
// Never exec()'d: run() opens it and completes with its result.
//
// The barrier is drawn over a picture of the window behind it, taken when the dialog opens or comes
// back and whenever that window moves or changes its size, and the dialog itself is opaque: a
// translucent window shows nothing of what lies behind it where no compositor blends windows (X11
// without one), so the page would disappear. Only a dialog opened without a window (it covers the
// screen) is translucent.
//
// While the widget it was opened from is hidden (its page covered by another, its window hidden
// in the tray or minimised) the dialog is hidden too, and it comes back with it.
//
// Results: finish(value) gives value; accept() gives true; Escape, a press on the barrier (unless
// switched off), closing the window, dismiss() or the dialog's destruction give none (an invalid
// QVariant).
//
// Colours come from the palette: the panel is filled with Window, the barrier is Shadow at about
// half opacity.
class VexarinDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qreal houseCut = 22.0;

    // parent: the widget it opens over; the dialog covers that widget's window and follows it.
    explicit VexarinDialog(QWidget *parent);
    // A dialog destroyed while open (its opener went away) completes with none once control is back
    // in the event loop, so that the awaiting code never runs during a destruction.
    ~VexarinDialog() override;

    // The house-shaped surface; it has a vertical layout to which content is added.
    QWidget *panel() const { return m_panel; }
    void setContent(QWidget *content);

    bool barrierDismissible() const { return m_barrierDismissible; }
    void setBarrierDismissible(bool on) { m_barrierDismissible = on; }
    // The least distance between the panel and the window's edges (24 unless set).
    int windowInset() const { return m_inset; }
    void setWindowInset(int inset);
    // The panel takes the whole window less the inset instead of its content's size.
    void setFillsWindow(bool on);

    // Opens the dialog over its parent's window, window-modal, and completes with the result when it
    // closes. The dialog deletes itself (deleteLater) after closing. Opening a dialog that has
    // already closed completes with its result at once.
    QCoro::Task<QVariant> run();
    // Opens without waiting (window-modal, as run() does); the dialog stays after it closes.
    void open() override;
    void finish(QVariant result);
    void dismiss();
    bool isOpen() const { return m_open; }
    // Open, but hidden with the widget it was opened from.
    bool isHiddenWithOpener() const { return m_hiddenWithOpener; }

    void done(int r) override;

protected:
    // Where the panel lies within bounds (the dialog's own rectangle, as large as the window).
    virtual QRect panelGeometry(const QRect &bounds) const;
    // The content's preferred height at a width.
    int panelHeightFor(int width) const;
    // Places the panel again, after something that panelGeometry reads has changed.
    void layoutPanel();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class VexarinNavigator;
    // A navigator being destroyed: the dialog must not call it any more.
    void forget(VexarinNavigator *navigator);

    void takeBackdrop();

    void followWindow();
    void attachToNavigators();
    void detachFromNavigators();
    void watch(bool on);
    void followOpener(bool shown);

    QWidget *m_panel;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener;
    QPixmap m_backdrop;
    bool m_backdropDue = false;
    VexarinCutBorder m_border {.cut = houseCut};
    int m_inset = 24;
    bool m_fills = false;
    bool m_barrierDismissible = true;
    bool m_open = false;
    bool m_hiddenWithOpener = false;
    bool m_closed = false;
    bool m_deleteWhenClosed = false;
    std::optional<QVariant> m_result;
    VexarinSharedFuture<QVariant> m_done = VexarinSharedFuture<QVariant>::pending();
    QList<QPointer<VexarinNavigator>> m_navigators;
};
