#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Why a snack bar went away. Everything but `action` means the user did not take the offer, which
// is what undo offers commit on.
enum class VexarinSnackBarClosed {
    action,   // its action was pressed
    timeout,  // its time ran out
    hidden,   // hideCurrent()
    replaced, // a newer snack bar took its place
    removed,  // its host was destroyed
};

struct VexarinSnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

inline constexpr std::chrono::milliseconds vexarinSnackBarDefaultDuration {4000};

struct VexarinSnackBarOptions {
    std::optional<VexarinSnackBarAction> action;
    // How long it stays on the screen, counted from its first paint (an offer the user has not seen yet
    // loses none of its time); it closes by itself after that even when it carries an action. Zero or
    // less: it stays until something else closes it.
    std::chrono::milliseconds duration = vexarinSnackBarDefaultDuration;
};

// The one snack-bar overlay of a window: a child of the window, floating over its contents near the
// bottom edge, above what asks to be kept clear, and placed again when the window is resized. One snack bar at a time; a new one
// replaces the one shown. Shaped with the house cut (14), in the palette's tool-tip colours.
//
// The keyboard reaches its action with Tab. When the bar goes, or its action does, while the focus is on it, the focus
// goes back to where it was as the bar came, where the user acted (or to the control of the same key when that one
// was built again), not on down the window's focus chain to whatever follows the bar there.
//
// Key texts: "snack-bar" (the host), "snack-bar-text", "snack-bar-action".
class VexarinSnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal houseCut = 14.0;
    static constexpr int maxWidth = 560;
    static constexpr int margin = 16;
    // A widget that carries this property (true) keeps a snack bar above it while it is shown and
    // they would overlap: the controls the user works with at the window's foot (the composer).
    static constexpr const char *keepClearProperty = "vexarinSnackBarKeepClear";
    static constexpr int clearGap = 8;

    explicit VexarinSnackBarHost(QWidget *window);
    // A snack bar still shown completes with `removed` once control is back in the event loop, so its
    // awaiting code never runs during the window's destruction.
    ~VexarinSnackBarHost() override;

    // The host of w's window, or of the window it was opened from (a dialog's opener), or null.
    static VexarinSnackBarHost *of(const QWidget *w);

    // Shows text, replacing the snack bar shown now, and completes when it goes away, with why. The
    // task need not be awaited.
    QCoro::Task<VexarinSnackBarClosed> showSnackBar(QString text, VexarinSnackBarOptions options = {});
    void hideCurrent();

    bool isShowing() const { return m_showing; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    VexarinSharedFuture<VexarinSnackBarClosed> present(const QString &text, VexarinSnackBarOptions options);
    void close(VexarinSnackBarClosed why);
    void actionPressed();
    void place();
    void giveFocusBack();

    QLabel *m_text;
    QPushButton *m_action;
    QTimer m_timer;
    // The duration of the snack bar shown, until its first paint starts the timer.
    std::optional<std::chrono::milliseconds> m_unstarted;
    std::function<void()> m_onAction;
    VexarinSharedFuture<VexarinSnackBarClosed> m_closed;
    bool m_showing = false;
    // Where the focus was as the bar came.
    QPointer<QWidget> m_focusFrom;
    QString m_focusFromKey;
    VexarinCutBorder m_border {.cut = houseCut};
};
