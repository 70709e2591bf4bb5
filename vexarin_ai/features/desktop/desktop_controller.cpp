#include "vexarin_ai/features/desktop/desktop_controller.h"

#include "vexarin_ai/ui/detach.h"

#include "channels/channel_failure.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDesktop, "lumaroq.desktop")

namespace lumaroq {

namespace {

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Only "0" switches a setting off: a missing or unexpected value keeps the default on.
bool readFlag(const std::optional<QString> &value)
{
    return !value || *value != QLatin1String("0");
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChannelFailure &e) {
        return e.message().isEmpty() ? e.code() : e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

const QList<QuickAskShortcutInfo> &quickAskShortcuts()
{
    static const QList<QuickAskShortcutInfo> all {
        {QuickAskShortcut::altSpace, "alt+space", "Alt+Space", false, true, false},
        {QuickAskShortcut::ctrlSpace, "ctrl+space", "Ctrl+Space", true, false, false},
        {QuickAskShortcut::ctrlShiftSpace, "ctrl+shift+space", "Ctrl+Shift+Space", true, false, true},
        {QuickAskShortcut::ctrlAltSpace, "ctrl+alt+space", "Ctrl+Alt+Space", true, true, false},
    };
    return all;
}

const QuickAskShortcutInfo &quickAskShortcutInfo(QuickAskShortcut shortcut)
{
    return quickAskShortcuts().at(int(shortcut));
}

QuickAskShortcut parseQuickAskShortcut(const std::optional<QString> &id)
{
    if (id)
        for (const QuickAskShortcutInfo &info : quickAskShortcuts())
            if (*id == QLatin1String(info.id))
                return info.value;
    return QuickAskShortcut::altSpace;
}

QString noticeSnippet(const QString &text)
{
    static const QRegularExpression leadingMark(
        QStringLiteral(R"(^\s*(?:#{1,6}\s+|>\s*|[-*+]\s+|[0-9]+[.)]\s+))"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression emphasis(QStringLiteral("[*_`]"));
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    constexpr qsizetype limit = 120;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(leadingMark);
        line.remove(emphasis);
        line.replace(spaces, QStringLiteral(" "));
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.size() <= limit)
            return line;
        QString cut = line.left(limit - 1);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        return cut + QChar(0x2026);
    }
    return {};
}

QRect quickAskBounds(const QRect &workArea)
{
    const int width = std::clamp(640, 0, std::max(0, workArea.width()));
    const int height = std::clamp(150, 0, std::max(0, workArea.height()));
    const int left = workArea.left() + (workArea.width() - width) / 2;
    const int top = workArea.top() + std::max(0, (workArea.height() / 3 - height) / 2);
    return QRect(left, top, width, height);
}

DesktopController::DesktopController(WindowsDesktopHost &host, std::shared_ptr<VexarinKeyValueStore> store,
                                     QObject *parent)
    : QObject(parent), m_host(host), m_store(std::move(store)), m_hotKeyTail(VexarinSharedFuture<void>::pending())
{
    m_hotKeyTail.complete();
}

DesktopController::~DesktopController() = default;

void DesktopController::notify()
{
    if (!m_disposed)
        emit changed();
}

void DesktopController::dispose()
{
    m_disposed = true;
}

QCoro::Task<> DesktopController::start(TrayLabels trayLabels, NoticeLabels noticeLabels)
{
    QPointer<DesktopController> self(this);
    m_noticeLabels = std::move(noticeLabels);
    m_trayLabels = std::move(trayLabels);
    co_await restoreSettings();
    if (!self)
        co_return;
    installTray();
    m_host.onCloseRequest([self] { return self ? self->onCloseRequest() : false; });
    co_await applyHotKey();
}

QCoro::Task<> DesktopController::restoreSettings()
{
    QPointer<DesktopController> self(this);
    try {
        const auto closeToTray = co_await m_store->read(QString::fromLatin1(closeToTrayKey));
        if (!self)
            co_return;
        m_closeToTray = readFlag(closeToTray);
        const auto quickAsk = co_await m_store->read(QString::fromLatin1(quickAskKey));
        if (!self)
            co_return;
        m_quickAskEnabled = readFlag(quickAsk);
        const auto shortcut = co_await m_store->read(QString::fromLatin1(shortcutKey));
        if (!self)
            co_return;
        m_shortcut = parseQuickAskShortcut(shortcut);
        const auto notifyWhenDone = co_await m_store->read(QString::fromLatin1(notifyKey));
        if (!self)
            co_return;
        m_notifyWhenDone = readFlag(notifyWhenDone);
    } catch (...) {
        qCDebug(lcDesktop) << "The desktop settings could not be read; the rest keep their defaults";
    }
    if (self)
        notify();
}

QCoro::Task<> DesktopController::save(QString key, QString value)
{
    try {
        co_await m_store->write(std::move(key), std::move(value));
    } catch (...) {
        qCDebug(lcDesktop) << "A desktop setting could not be stored; it holds for this run only";
    }
}

QCoro::Task<> DesktopController::setCloseToTray(bool on)
{
    m_closeToTray = on;
    notify();
    co_await save(QString::fromLatin1(closeToTrayKey), flagText(on));
}

QCoro::Task<> DesktopController::setNotifyWhenDone(bool on)
{
    m_notifyWhenDone = on;
    notify();
    co_await save(QString::fromLatin1(notifyKey), flagText(on));
}

QCoro::Task<> DesktopController::setQuickAskEnabled(bool on)
{
    QPointer<DesktopController> self(this);
    m_quickAskEnabled = on;
    notify();
    co_await save(QString::fromLatin1(quickAskKey), flagText(on));
    if (self)
        co_await applyHotKey();
}

QCoro::Task<> DesktopController::setShortcut(QuickAskShortcut shortcut)
{
    if (shortcut == m_shortcut)
        co_return;
    QPointer<DesktopController> self(this);
    m_shortcut = shortcut;
    notify();
    co_await save(QString::fromLatin1(shortcutKey), QString::fromLatin1(quickAskShortcutInfo(shortcut).id));
    if (self)
        co_await applyHotKey();
}

QCoro::Task<> DesktopController::applyHotKey()
{
    // Each change waits for the one before it: two quick changes must not both register, nor may
    // an older registration land after a newer unregistration.
    const VexarinSharedFuture<void> previous = m_hotKeyTail;
    const VexarinSharedFuture<void> mine = VexarinSharedFuture<void>::pending();
    m_hotKeyTail = mine;
    co_await previous;
    QPointer<DesktopController> self(this);
    if (self) {
        auto applying = doApplyHotKey();
        co_await std::move(applying);
    }
    mine.complete();
}

QCoro::Task<> DesktopController::doApplyHotKey()
{
    QPointer<DesktopController> self(this);
    m_hotKeyError.reset();
    try {
        co_await m_host.unregisterHotKey();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (m_quickAskEnabled) {
        std::exception_ptr failure;
        try {
            // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
            std::function<void()> pressed = [self] { if (self) self->toggleQuickAsk(); };
            auto registering = m_host.registerHotKey(m_shortcut, std::move(pressed));
            co_await std::move(registering);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            m_hotKeyError = failureText(failure);
    }
    notify();
}

void DesktopController::open()
{
    if (m_quickAskActive)
        leaveCompact();
    if (m_host.isMinimized())
        m_host.restore();
    m_host.show();
    m_host.focus();
}

void DesktopController::newChat()
{
    open();
    publish(NewChatRequest {});
}

QCoro::Task<> DesktopController::quit()
{
    m_quitting = true;
    if (m_quickAskActive)
        leaveCompact();
    co_await m_host.quit();
}

void DesktopController::toggleQuickAsk()
{
    if (m_quickAskActive)
        cancelQuickAsk();
    else
        openQuickAsk();
}

void DesktopController::openQuickAsk()
{
    if (m_quickAskActive)
        return;
    const bool visible = m_host.isVisible();
    const bool minimized = m_host.isMinimized();
    const bool maximized = m_host.isMaximized();
    if (maximized)
        m_host.unmaximize();
    if (minimized)
        m_host.restore();
    m_windowState = WindowState {visible, minimized, maximized, m_host.bounds()};
    setQuickAskActive(true);
    m_host.setCompact(true);
    if (const auto area = m_host.primaryWorkArea())
        m_host.setBounds(quickAskBounds(*area));
    m_host.show();
    m_host.focus();
}

void DesktopController::leaveCompact()
{
    m_host.setCompact(false);
    if (m_windowState) {
        m_host.setBounds(m_windowState->bounds);
        if (m_windowState->maximized)
            m_host.maximize();
    }
    m_windowState.reset();
    setQuickAskActive(false);
}

void DesktopController::cancelQuickAsk()
{
    if (!m_quickAskActive || !m_windowState)
        return;
    const WindowState before = *m_windowState;
    if (before.visible) {
        leaveCompact();
        if (before.minimized)
            m_host.minimize();
    } else {
        m_host.hide();
        leaveCompact();
        // Maximising shows the window again.
        if (before.maximized)
            m_host.hide();
    }
}

void DesktopController::submitQuickAsk(const QString &text)
{
    const QString question = text.trimmed();
    if (question.isEmpty() || !m_quickAskActive)
        return;
    leaveCompact();
    m_host.show();
    m_host.focus();
    publish(QuickAskRequest {question});
}

void DesktopController::installTray()
{
    QPointer<DesktopController> self(this);
    m_host.installTray(
        m_trayLabels, [self] { if (self) self->newChat(); }, [self] { if (self) self->open(); },
        [self] { if (self) detach(self->quit()); });
}

bool DesktopController::onCloseRequest()
{
    // A tray that appeared since the start is taken now. Without one a hidden window would leave
    // nothing to open or quit the program from, so the close ends it as with the setting off.
    if (m_closeToTray && !m_quitting && !m_host.hasTray())
        installTray();
    if (m_closeToTray && !m_quitting && m_host.hasTray()) {
        if (m_quickAskActive)
            leaveCompact();
        m_host.hide();
        return true;
    }
    return false;
}

void DesktopController::notice(const TurnNotice &notice)
{
    try {
        if (!m_noticeLabels)
            return;
        bool background = false;
        try {
            background = !m_host.isVisible() || m_host.isMinimized() || !m_host.isFocused();
        } catch (...) {
            background = false;
        }
        const bool quickAnswer = notice.kind == TurnNoticeKind::answer && notice.elapsed < answerNoticeAfter;
        if (!m_notifyWhenDone || !background || quickAnswer)
            return;
        detach(showNotice(notice));
    } catch (...) {
        qCDebug(lcDesktop) << "A turn notice could not be shown";
    }
}

QCoro::Task<> DesktopController::showNotice(TurnNotice notice)
{
    const NoticeLabels &labels = *m_noticeLabels;
    QString title = notice.title.trimmed();
    if (title.isEmpty())
        title = labels.appTitle;
    QString body;
    switch (notice.kind) {
    case TurnNoticeKind::answer:
        body = noticeSnippet(notice.text);
        if (body.isEmpty())
            body = labels.answerReady;
        break;
    case TurnNoticeKind::approval:
        body = labels.approvalNeeded ? labels.approvalNeeded(notice.tool.value_or(QString())) : QString();
        break;
    case TurnNoticeKind::taskSucceeded:
        body = labels.taskFinished;
        break;
    case TurnNoticeKind::taskFailed:
        body = labels.taskFailed;
        break;
    }
    QPointer<DesktopController> self(this);
    const QString conversationId = notice.conversationId;
    try {
        std::function<void()> clicked = [self, conversationId] {
            if (!self)
                return;
            self->open();
            if (!conversationId.isEmpty())
                self->publish(OpenConversationRequest {conversationId});
        };
        auto showing = m_host.notify(title, body, std::move(clicked));
        co_await std::move(showing);
    } catch (...) {
        qCDebug(lcDesktop) << "A desktop notification could not be shown";
    }
}

void DesktopController::publish(DesktopRequestValue request)
{
    m_request = std::make_shared<const DesktopRequestValue>(std::move(request));
    if (!m_disposed)
        emit requestsChanged();
}

void DesktopController::consume(const DesktopRequest &request)
{
    if (!request || m_request != request)
        return;
    m_request.reset();
    if (!m_disposed)
        emit requestsChanged();
}

void DesktopController::setQuickAskActive(bool active)
{
    if (m_quickAskActive == active)
        return;
    m_quickAskActive = active;
    if (!m_disposed)
        emit quickAskActiveChanged(active);
}

} // namespace lumaroq
