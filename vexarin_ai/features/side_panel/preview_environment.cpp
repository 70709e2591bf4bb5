#include "vexarin_ai/features/side_panel/preview_environment.h"

#include "vexarin_ai/features/chat/markdown/preview_page.h"
#include "vexarin_ai/features/side_panel/preview_scheme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <algorithm>
#include <exception>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace lumaroq {

Q_LOGGING_CATEGORY(lcPreview, "lumaroq.preview")

namespace {

constexpr auto kPagePath = "/page.html";
constexpr auto kResourceHost = "resources";

// Beside the request filter: a page may not even try to connect anywhere (fetch, sockets, event streams,
// beacons), its own scheme included.
constexpr auto kConnectPolicy = "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'none'\">";

// Where the policy goes: before everything the page has, yet after its doctype (and the comments before it), so
// that a page written in standards mode stays in it.
qsizetype policyPlace(const QString &html)
{
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < html.size() && html.at(at).isSpace())
            ++at;
    };
    if (html.startsWith(QChar(0xFEFF)))
        ++at;
    for (;;) {
        skipSpace();
        if (!QStringView(html).mid(at, 4).startsWith(QLatin1String("<!--")))
            break;
        const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
        if (end < 0)
            return 0;
        at = end + 3;
    }
    if (QStringView(html).mid(at, 9).compare(QLatin1String("<!doctype"), Qt::CaseInsensitive) == 0) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), at);
        return end < 0 ? 0 : end + 1;
    }
    return 0;
}

// A host nobody can guess, new for every page: each page is an origin of its own, so no two previews share
// storage or can message each other.
QString newPageHost()
{
    return QStringLiteral("p") + QString::number(QRandomGenerator::system()->generate64(), 16)
        + QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

QString withConnectPolicy(const QString &html)
{
    QString page = html;
    page.insert(policyPlace(html), QLatin1String(kConnectPolicy));
    return page;
}

// Serves the registered pages and the bundled library; anything else of the scheme is not found.
class PreviewEnvironment::SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QUrl add(const QByteArray &page)
    {
        QUrl address;
        address.setScheme(QString::fromLatin1(kPreviewScheme));
        address.setHost(newPageHost());
        address.setPath(QString::fromLatin1(kPagePath));
        m_pages.insert(address.host(), page);
        return address;
    }
    void remove(const QUrl &address) { m_pages.remove(address.host()); }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (url.path() == QLatin1String(kPagePath) && m_pages.contains(url.host())) {
            reply(job, "text/html;charset=utf-8", m_pages.value(url.host()));
            return;
        }
        if (url.host() == QLatin1String(kResourceHost) && url.path() == mermaidPath()) {
            if (m_mermaid.isEmpty()) {
                QFile file(QString::fromLatin1(kMermaidScriptResource));
                if (file.open(QIODevice::ReadOnly))
                    m_mermaid = file.readAll();
            }
            if (!m_mermaid.isEmpty()) {
                reply(job, "text/javascript;charset=utf-8", m_mermaid);
                return;
            }
        }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    static QString mermaidPath() { return QUrl(QString::fromLatin1(kMermaidScriptAddress)).path(); }
    static void reply(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
    {
        auto *buffer = new QBuffer(job); // goes with the job
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }

    QHash<QString, QByteArray> m_pages; // by host
    QByteArray m_mermaid;
};

class PreviewEnvironment::RequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        const bool ours = scheme == QLatin1String(kPreviewScheme) || scheme == QLatin1String("data")
            || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
        if (!ours) {
            qCDebug(lcPreview) << "A preview's request was refused";
            info.block(true);
        }
    }
};

PreviewEnvironment::Probes &PreviewEnvironment::probes()
{
    static Probes probes;
    return probes;
}

QString PreviewEnvironment::helperName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("QtWebEngineProcess.exe");
#else
    return QStringLiteral("QtWebEngineProcess");
#endif
}

QStringList PreviewEnvironment::helperCandidates(const QString &fromEnvironment, const QString &qtHelpers,
                                                 const QString &programFolder)
{
    // The engine's own order: a path from the environment is the only place then; otherwise Qt's folder
    // of helper programs, then the program's folder (where a deployed program carries it).
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    return {qtHelpers + QLatin1Char('/') + helperName(), programFolder + QLatin1Char('/') + helperName()};
}

bool PreviewEnvironment::engineMayStart(bool asRoot, const QByteArray &disableSandbox, const QByteArray &engineFlags)
{
    return !asRoot || !disableSandbox.isEmpty() || engineFlags.contains("--no-sandbox");
}

std::optional<QString> PreviewEnvironment::whyEngineOff(bool asRoot, const QByteArray &disableSandbox,
                                                        const QByteArray &engineFlags, const QStringList &candidates,
                                                        bool helperFound)
{
    // As root the engine ends the whole process at its first page unless its sandbox is switched off, which the
    // program never does itself: no engine then, and the preview shows its fallback.
    if (!engineMayStart(asRoot, disableSandbox, engineFlags))
        return QStringLiteral("Running as root, where the web engine cannot sandbox itself, the preview keeps it off. "
                              "QTWEBENGINE_DISABLE_SANDBOX=1 runs it without its sandbox, at that risk.");
    // The engine draws pages in a helper process; without it the engine cannot start at all.
    if (!helperFound)
        return QStringLiteral("The web engine's helper is not installed; looked for it at ") + candidates.join(QStringLiteral(", "));
    return std::nullopt;
}

std::optional<QString> PreviewEnvironment::installedRuntimeVersion()
{
    const QStringList candidates =
        helperCandidates(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH"),
                         QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath), QCoreApplication::applicationDirPath());
    const bool helperFound =
        std::any_of(candidates.cbegin(), candidates.cend(), [](const QString &c) { return QFileInfo::exists(c); });
#ifdef Q_OS_LINUX
    const bool asRoot = ::geteuid() == 0;
#else
    const bool asRoot = false;
#endif
    if (const auto why = whyEngineOff(asRoot, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                                      candidates, helperFound)) {
        qCInfo(lcPreview).noquote() << *why;
        return std::nullopt;
    }
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

namespace {
bool environmentStarted = false;
}

bool PreviewEnvironment::started()
{
    return environmentStarted;
}

PreviewEnvironment *PreviewEnvironment::shared()
{
    static PreviewEnvironment *const environment = [] {
        environmentStarted = true;
        return make();
    }();
    return environment;
}

PreviewEnvironment *PreviewEnvironment::make()
{
    try {
        if (!probes().runtimeVersion()) {
            // The probe has said why.
            qCInfo(lcPreview) << "Previews show their page in the browser instead";
            return nullptr;
        }
        // The engine starts with the first profile: its scheme, switches and shared context are set just before.
        registerPreviewScheme();
        prepareEngineGraphics();
        return new PreviewEnvironment(QCoreApplication::instance());
    } catch (const std::exception &e) {
        qCWarning(lcPreview) << "The preview's web engine could not be set up:" << e.what();
        return nullptr;
    }
}

PreviewEnvironment::PreviewEnvironment(QObject *parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)), m_handler(new SchemeHandler(this))
{
    // A profile without a storage name is off the record.
    m_profile->setUrlRequestInterceptor(new RequestFilter(this));
    m_profile->installUrlSchemeHandler(kPreviewScheme, m_handler);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *settings = m_profile->settings();
    // Windows come only from the user's clicks; the page's own scripts cannot open one.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Peer connections pass by the request filter; the engine's switch (set before it starts, registerPreviewScheme)
    // keeps them off UDP altogether, this keeps them to no local address should the switch be missing.
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
}

QUrl PreviewEnvironment::addPage(const QString &html)
{
    return m_handler->add(withConnectPolicy(html).toUtf8());
}

void PreviewEnvironment::removePage(const QUrl &address)
{
    m_handler->remove(address);
}

} // namespace lumaroq
