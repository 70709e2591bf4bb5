#pragma once

#include "vexarin_ai/features/chat/turn/turn_notice.h"
#include "vexarin_ai/features/desktop/windows_desktop_host.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/session/vexarin_key_value_store.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumaroq {

// The notification texts, taken once at start in the platform's language.
struct NoticeLabels {
    QString appTitle;
    QString answerReady;
    QString taskFinished;
    QString taskFailed;
    std::function<QString(const QString &tool)> approvalNeeded;
};

struct OpenConversationRequest {
    QString conversationId;
};
struct QuickAskRequest {
    QString text; // trimmed, never empty
};
struct NewChatRequest {};

// What the desktop integration asks the home shell to do. Each published request is an object of
// its own: the same request twice is two requests.
using DesktopRequestValue = std::variant<OpenConversationRequest, QuickAskRequest, NewChatRequest>;
using DesktopRequest = std::shared_ptr<const DesktopRequestValue>;

// The notification text of an answer: its first non-empty line without markdown marks, at most 120
// characters (longer lines end in "…"). Empty when no line is left.
QString noticeSnippet(const QString &text);

// Where the compact quick-ask window goes in a work area: 640 × 150 at most, centred horizontally
// and vertically in the top third.
QRect quickAskBounds(const QRect &workArea);

// The desktop behaviour of the program and its four settings (close to tray, notify when done,
// quick ask and its shortcut). It drives the window, tray and hot key through the host, decides when
// a notification is shown, switches the window into and out of the compact quick-ask window, and
// publishes requests that the home shell carries out. Made once at start-up, before the composition
// root, and lives for the whole process. changed() fires when a setting or the hot-key failure
// changes; quickAskActiveChanged() and requestsChanged() when those values do.
class DesktopController : public QObject, public TurnNoticeSink {
    Q_OBJECT
public:
    static constexpr const char *closeToTrayKey = "vexarin_ai.desktop.close_to_tray";
    static constexpr const char *notifyKey = "vexarin_ai.desktop.notify";
    static constexpr const char *quickAskKey = "vexarin_ai.desktop.quick_ask";
    static constexpr const char *shortcutKey = "vexarin_ai.desktop.quick_ask_shortcut";
    // An answer that came quicker than this needs no notification: the user is still waiting for it.
    static constexpr std::chrono::milliseconds answerNoticeAfter {10000};

    // The host and the store stay with the caller and must outlive the controller.
    DesktopController(WindowsDesktopHost &host, std::shared_ptr<VexarinKeyValueStore> store, QObject *parent = nullptr);
    ~DesktopController() override;

    WindowsDesktopHost &host() const { return m_host; }

    bool closeToTray() const { return m_closeToTray; }
    bool notifyWhenDone() const { return m_notifyWhenDone; }
    bool quickAskEnabled() const { return m_quickAskEnabled; }
    QuickAskShortcut shortcut() const { return m_shortcut; }
    const std::optional<QString> &hotKeyError() const { return m_hotKeyError; }
    bool quitting() const { return m_quitting; }
    bool started() const { return m_noticeLabels.has_value(); }
    bool quickAskActive() const { return m_quickAskActive; }
    // The newest request the home shell has not consumed yet, or null.
    const DesktopRequest &requests() const { return m_request; }

    // Restores the settings, installs the tray, takes over the window's close and registers the
    // hot key.
    QCoro::Task<> start(TrayLabels trayLabels, NoticeLabels noticeLabels);
    // A read that fails leaves that setting and the later ones as they were.
    QCoro::Task<> restoreSettings();

    // Each changes the setting at once and then stores it (a failed write holds for this run only).
    QCoro::Task<> setCloseToTray(bool on);
    QCoro::Task<> setNotifyWhenDone(bool on);
    QCoro::Task<> setQuickAskEnabled(bool on);
    QCoro::Task<> setShortcut(QuickAskShortcut shortcut);

    // Brings the full window to the front (out of quick ask, out of minimised).
    void open();
    void newChat();
    QCoro::Task<> quit();

    void toggleQuickAsk();
    void openQuickAsk();
    void cancelQuickAsk();
    void submitQuickAsk(const QString &text);

    // May show a desktop notification for a finished answer or task; never fails towards the chat.
    void notice(const TurnNotice &notice) override;
    // Clears the pending request when it is still that very one.
    void consume(const DesktopRequest &request);
    // After this nothing notifies any more.
    void dispose();

    // Completes once every hot-key change asked for so far has been carried out.
    QCoro::Task<> applyHotKey();

signals:
    void changed();
    void quickAskActiveChanged(bool active);
    void requestsChanged();

private:
    struct WindowState {
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        QRect bounds;
    };

    void notify();
    void publish(DesktopRequestValue request);
    void setQuickAskActive(bool active);
    void leaveCompact();
    bool onCloseRequest();
    // The tray through the host; nothing happens where the desktop has none (yet).
    void installTray();
    QCoro::Task<> save(QString key, QString value);
    QCoro::Task<> showNotice(TurnNotice notice);
    QCoro::Task<> doApplyHotKey();

    WindowsDesktopHost &m_host;
    std::shared_ptr<VexarinKeyValueStore> m_store;
    bool m_closeToTray = true;
    bool m_notifyWhenDone = true;
    bool m_quickAskEnabled = true;
    QuickAskShortcut m_shortcut = QuickAskShortcut::altSpace;
    std::optional<QString> m_hotKeyError;
    bool m_quitting = false;
    std::optional<NoticeLabels> m_noticeLabels;
    TrayLabels m_trayLabels;
    std::optional<WindowState> m_windowState;
    bool m_quickAskActive = false;
    DesktopRequest m_request;
    bool m_disposed = false;
    // Hot-key changes run one after another, so that quick changes never leave a stray key.
    VexarinSharedFuture<void> m_hotKeyTail;
};

} // namespace lumaroq
