#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWebEngineProfile;

namespace lumaroq {

// The page with a content security policy that forbids every connection, put where the page's doctype keeps
// its mode.
QString withConnectPolicy(const QString &html);

// The web engine that every preview shares: one off-the-record profile (nothing of a preview reaches the disk)
// that refuses every request that is not for the program's own scheme, data:, blob: or about: (frames too, so
// that a page cannot send the conversation's text anywhere or load code from anywhere), and serves from that
// scheme the pages shown and the bundled Mermaid library. Each page has a host of its own (its own origin: no
// storage or channel shared with another preview) and a policy that forbids it every connection; scripts cannot
// open windows, and peer connections use no UDP.
//
// It is made at most once per process, at the first call of shared(), and lives until the process ends. No
// installed engine (its helper process missing) or a failure to make it gives none, remembered: it is not tried
// again. The engine starts with it: call it once the application object exists, on its thread.
class PreviewEnvironment : public QObject {
    Q_OBJECT
public:
    // What tests replace before the first use.
    struct Probes {
        // The installed engine's version, none when it is not installed.
        std::function<std::optional<QString>()> runtimeVersion = installedRuntimeVersion;
    };
    static Probes &probes();

    // The one environment, or null when none can be had.
    static PreviewEnvironment *shared();
    // Whether shared() was called in this process.
    static bool started();

    // The engine's version when its helper process is where the engine looks for it (helperCandidates with
    // the environment's QTWEBENGINEPROCESS_PATH, Qt's folder of helper programs and the program's folder).
    // None too where the engine cannot start here (as root with its sandbox on). Giving none, it logs why.
    static std::optional<QString> installedRuntimeVersion();
    // Why the engine stays off, for the log: as root with its sandbox on (engineMayStart), or with its helper at
    // none of the candidates. None: it may start.
    static std::optional<QString> whyEngineOff(bool asRoot, const QByteArray &disableSandbox,
                                               const QByteArray &engineFlags, const QStringList &candidates,
                                               bool helperFound);
    // Whether the engine can start its processes: as root only with its sandbox switched off, by the environment's
    // QTWEBENGINE_DISABLE_SANDBOX or a --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS.
    static bool engineMayStart(bool asRoot, const QByteArray &disableSandbox, const QByteArray &engineFlags);
    // The helper's file name on this platform, and the paths the engine tries for it, in its order.
    static QString helperName();
    static QStringList helperCandidates(const QString &fromEnvironment, const QString &qtHelpers,
                                        const QString &programFolder);

    QWebEngineProfile *profile() const { return m_profile; }

    // Serves the page (with the connection policy) at a new address of the scheme, of a host of its own that nobody
    // can guess, until it is removed.
    QUrl addPage(const QString &html);
    void removePage(const QUrl &address);

private:
    explicit PreviewEnvironment(QObject *parent);
    static PreviewEnvironment *make();

    class SchemeHandler;
    class RequestFilter;

    QWebEngineProfile *m_profile;
    SchemeHandler *m_handler;
};

} // namespace lumaroq
