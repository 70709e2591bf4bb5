#include "vexarin_ai/features/chat/answer/script_worker.h"

#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcScripts, "lumaroq.scripts")

namespace lumaroq {

namespace {

// The global object through which a bundle offers its functions.
const QString kApi = QStringLiteral("lumaroq");

// The options with the engines of the program's library unless they name others.
ScriptWorker::Options withEngines(ScriptWorker::Options options)
{
    if (!options.engines) {
        ScriptEngineLibrary *library = scriptEngineLibrary().instance();
        options.engines = [library]() -> std::unique_ptr<ScriptEngine> {
            return library ? library->createEngine() : nullptr;
        };
    }
    return options;
}

// Interrupts the engine when a run passes its deadline; setInterrupted may be called from any thread.
class Watchdog {
public:
    explicit Watchdog(ScriptEngine *engine) : m_engine(engine), m_thread([this] { run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void arm(std::chrono::milliseconds limit)
    {
        {
            std::lock_guard lock(m_mutex);
            m_deadline = std::chrono::steady_clock::now() + limit;
            m_armed = true;
            m_fired = false;
        }
        m_wake.notify_all();
    }
    // Whether the run was interrupted.
    bool disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        const bool fired = m_fired;
        m_fired = false;
        if (fired)
            m_engine->setInterrupted(false);
        return fired;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed && !m_fired
                && std::chrono::steady_clock::now() >= m_deadline) {
                m_fired = true;
                m_engine->setInterrupted(true);
            }
        }
    }

    ScriptEngine *m_engine;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Formulas a warm-up runs through a fresh typesetter, one of each common kind in both styles, so that the code
// they share is compiled before the first formula of an answer needs it.
const std::pair<const char *, bool> kWarmUp[] = {
    {"x^2 + y_1 = \\sqrt{\\alpha}", false},
    {"\\sum_{k=1}^{n} \\int_0^\\infty f(x)\\,dx = \\frac{\\pi}{2}", true},
    {"\\left( \\mathbf{v} \\cdot \\hat{n} \\right) \\le \\lim_{t \\to 0} e^{-t}", false},
    {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix} \\binom{n}{k}", true},
};

} // namespace

class ScriptWorker::Engine {
public:
    // A bundle and, optionally, a JSON object of texts that the bundle finds as globalThis.lumaroqData.
    Engine(const QString &name, Options options, QString bundlePath, QString dataPath = {})
        : m_options(std::move(options)), m_bundlePath(std::move(bundlePath)), m_dataPath(std::move(dataPath))
    {
        m_thread.setObjectName(name);
        m_context.moveToThread(&m_thread);
        // The engine needs room for the libraries' recursion; 8 MB is what a main thread usually has.
        m_thread.setStackSize(8u << 20);
        m_thread.start();
    }
    ~Engine() { close(); }

    void close()
    {
        if (m_closed)
            return;
        // A script still running (a bundle's load above all) is cut short rather than waited for; what was posted
        // behind it fails at once.
        m_closing = true;
        if (ScriptEngine *js = m_interruptible.load())
            js->setInterrupted(true);
        QMetaObject::invokeMethod(&m_context, [this] {
            m_watchdog.reset();
            m_interruptible = nullptr;
            m_js.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        m_closed = true;
    }

    // `ended` is the result of a request made once the engine is closing: its thread takes nothing more.
    template <class T, class F>
    QFuture<T> post(F work, T ended = T{})
    {
        if (m_closing)
            return QtFuture::makeReadyFuture(std::move(ended));
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        m_started = true;
        ++m_queued;
        QMetaObject::invokeMethod(&m_context, [this, promise, work = std::move(work)]() mutable {
            promise->addResult(work(*this));
            --m_queued;
            promise->finish();
        }, Qt::QueuedConnection);
        return future;
    }

    // Work that nobody waits for: it does not count as queued.
    template <class F>
    void postUncounted(F work)
    {
        if (m_closing)
            return;
        m_started = true;
        QMetaObject::invokeMethod(&m_context, [this, work = std::move(work)]() mutable { work(*this); },
                                  Qt::QueuedConnection);
    }

    // The engine with the bundle loaded, or null when there is no engine or the bundle failed.
    ScriptEngine *js()
    {
        if (m_loaded)
            return m_ok ? m_js.get() : nullptr;
        if (m_closing)
            return nullptr;
        m_loaded = true;
        m_js = m_options.engines ? m_options.engines() : nullptr;
        if (!m_js) {
            qCWarning(lcScripts) << "no script engine to run" << m_bundlePath;
            return nullptr;
        }
        m_interruptible = m_js.get();
        if (m_closing)
            m_js->setInterrupted(true);
        QElapsedTimer timer;
        timer.start();
        if (!m_dataPath.isEmpty()) {
            QFile data(m_dataPath);
            if (!data.open(QIODevice::ReadOnly)) {
                qCWarning(lcScripts) << "cannot read" << m_dataPath;
                return nullptr;
            }
            const QJsonObject object = QJsonDocument::fromJson(data.readAll()).object();
            QHash<QString, QString> texts;
            for (auto it = object.begin(); it != object.end(); ++it)
                texts.insert(it.key(), it.value().toString());
            m_js->setGlobalTexts(QStringLiteral("lumaroqData"), texts);
        }
        QFile file(m_bundlePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcScripts) << "cannot read" << m_bundlePath;
            return nullptr;
        }
        const ScriptEngine::Result r = m_js->evaluate(QString::fromUtf8(file.readAll()), m_bundlePath);
        qCDebug(lcScripts) << m_bundlePath << "loaded in" << timer.elapsed() << "ms";
        if (r.error) {
            if (!m_closing)
                qCWarning(lcScripts) << "bundle failed:" << r.text;
            return nullptr;
        }
        m_watchdog = std::make_unique<Watchdog>(m_js.get());
        m_ok = m_js->hasGlobalObject(kApi);
        m_ready = m_ok;
        return m_ok ? m_js.get() : nullptr;
    }

    // Calls a function of the bundle's API under a limit; an error or an interruption gives none.
    std::optional<QVariant> call(const QString &name, const QVariantList &args, std::chrono::milliseconds limit,
                                 QString *error = nullptr)
    {
        if (m_closing) {
            if (error)
                *error = QStringLiteral("interrupted");
            return std::nullopt;
        }
        if (!js()) {
            if (error)
                *error = QStringLiteral("the scripts did not load");
            return std::nullopt;
        }
        m_watchdog->arm(limit);
        ScriptEngine::Result r = m_js->call(kApi, name, args);
        const bool interrupted = m_watchdog->disarm();
        if (interrupted || r.error) {
            if (error)
                *error = interrupted ? QStringLiteral("interrupted") : r.text;
            return std::nullopt;
        }
        return std::move(r.value);
    }

    std::optional<QString> evaluate(const QString &script)
    {
        if (m_closing || !js())
            return std::nullopt;
        m_watchdog->arm(m_options.highlightLimit);
        const ScriptEngine::Result r = m_js->evaluate(script);
        m_watchdog->disarm();
        return r.text;
    }

    const Options m_options;
    std::atomic<int> m_queued{0};       // requests posted and not yet done: a warm-up gives way to them
    std::atomic<bool> m_started{false}; // something was posted
    std::atomic<bool> m_ready{false};   // the bundle has loaded
    std::atomic<bool> m_closing{false};

private:
    const QString m_bundlePath;
    const QString m_dataPath;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<ScriptEngine> m_js;
    std::atomic<ScriptEngine *> m_interruptible{nullptr}; // m_js, for the destructor on another thread
    std::unique_ptr<Watchdog> m_watchdog;
    bool m_loaded = false;
    bool m_ok = false;
    bool m_closed = false; // the thread has ended; read and written on the thread that made the engine
};

namespace {
ScriptWorker *sharedWorker = nullptr;
} // namespace

ScriptWorker &ScriptWorker::shared()
{
    if (!sharedWorker) {
        
        sharedWorker = new ScriptWorker;
        static QPointer<QCoreApplication> endsWith;
        if (QCoreApplication *app = QCoreApplication::instance(); app && endsWith != app) {
            endsWith = app;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &ScriptWorker::closeShared);
        }
    }
    return *sharedWorker;
}

void ScriptWorker::closeShared()
{
    delete std::exchange(sharedWorker, nullptr);
}

ScriptWorker::ScriptWorker() : ScriptWorker(Options{}) {}

ScriptWorker::ScriptWorker(Options options)
{
    // Resolved here, on the thread that makes the worker, the UI thread, where a library may be loaded; the engines
    // are made later, on their own threads.
    options = withEngines(std::move(options));
    m_highlighter = std::make_unique<Engine>(QStringLiteral("highlighter"), options, options.highlighterPath,
                                             options.grammarsPath);
    m_typesetter = std::make_unique<Engine>(QStringLiteral("typesetter"), options, options.typesetterPath);
}

ScriptWorker::~ScriptWorker()
{
    close();
}

void ScriptWorker::close()
{
    m_highlighter->close();
    m_typesetter->close();
}

void ScriptWorker::warmTypesetter()
{
    if (m_typesetter->m_started)
        return;
    m_typesetter->postUncounted([](Engine &e) {
        if (!e.js())
            return;
        for (const auto &[tex, display] : kWarmUp) {
            if (e.m_queued > 0 || e.m_closing)
                return;
            (void)e.call(QStringLiteral("texToSvg"), {QString::fromLatin1(tex), display}, e.m_options.texLimit);
        }
    });
}

bool ScriptWorker::typesetterStarted() const
{
    return m_typesetter->m_started;
}

bool ScriptWorker::typesetterLoaded() const
{
    return m_typesetter->m_ready;
}

QFuture<std::optional<QString>> ScriptWorker::highlightHtml(const QString &code, const QString &language)
{
    return m_highlighter->post<std::optional<QString>>([code, language](Engine &e) -> std::optional<QString> {
        // The grammar compiles outside the limit: it is the bundle's own code, and its first use is the slow one.
        const auto name = e.call(QStringLiteral("prepare"), {language}, std::chrono::hours(1));
        if (!name || name->typeId() != QMetaType::QString)
            return std::nullopt;
        const auto r = e.call(QStringLiteral("highlight"), {code, language}, e.m_options.highlightLimit);
        if (!r || r->typeId() != QMetaType::QString)
            return std::nullopt;
        return r->toString();
    });
}

QFuture<ScriptWorker::TexResult> ScriptWorker::texToSvg(const QString &tex, bool display)
{
    return m_typesetter->post<TexResult>([tex, display](Engine &e) {
        TexResult result;
        const auto r = e.call(QStringLiteral("texToSvg"), {tex, display}, e.m_options.texLimit, &result.error);
        if (r && r->typeId() == QMetaType::QString)
            result.svg = r->toString();
        else if (result.error.isEmpty())
            result.error = QStringLiteral("no result");
        return result;
    }, TexResult{.error = QStringLiteral("interrupted")});
}

QFuture<QStringList> ScriptWorker::languages()
{
    return m_highlighter->post<QStringList>([](Engine &e) {
        const auto r = e.call(QStringLiteral("languages"), {}, e.m_options.highlightLimit);
        return r ? r->toStringList() : QStringList();
    });
}

QFuture<QString> ScriptWorker::evaluate(const QString &script)
{
    return m_highlighter->post<QString>([script](Engine &e) {
        return e.evaluate(script).value_or(QStringLiteral("Error: the scripts did not load"));
    }, QStringLiteral("Error: the scripts have ended"));
}

} // namespace lumaroq
