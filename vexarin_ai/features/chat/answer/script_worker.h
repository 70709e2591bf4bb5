#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumaroq {

class ScriptEngine;

// The program's script engines, each on a thread of its own: the code highlighter and the TeX typesetter, bundled
// into the program's resources at build time. Nothing is fetched at run time. Two engines, so that code shows
// highlighted while the typesetter, several times larger, is still loading, and neither waits on the other.
//
// An engine starts on its first request, or in the background on warmTypesetter; requests to one engine run one at a
// time in the order given, and each future completes on that engine's thread: `whenFinished` comes back to the UI
// thread. A run that passes its limit is interrupted and counts as a failure; a request made while its bundle
// cannot be loaded fails too. close() (and the destructor) ends the threads, interrupting a script still running (a
// load, a warm-up or a request, which then fails) rather than waiting for it; a request made after it fails at once.
class ScriptWorker {
public:
    struct Options {
        std::chrono::milliseconds highlightLimit{1500}; // a grammar stuck on its input shows the code plain
        std::chrono::milliseconds texLimit{3000};
        QString highlighterPath = QStringLiteral(":/vexarin_ai/js/highlighter.js");
        // The highlighter's grammars by language, compiled on first use.
        QString grammarsPath = QStringLiteral(":/vexarin_ai/js/highlighter-grammars.json");
        QString typesetterPath = QStringLiteral(":/vexarin_ai/js/typesetter.js");
        // Makes an engine's script engine, on the engine's thread; none fails the engine's requests as a bundle that
        // cannot be loaded does. Empty: from the library script_engine beside the program, which the constructor
        // loads (a library is loaded on the UI thread only).
        std::function<std::unique_ptr<ScriptEngine>()> engines;
    };

    // The worker of the program, made at first use with the default options. It is ended by closeShared(), which the
    // program's shut-down calls and which also runs when the application is about to quit, while the application
    // object is still whole: an engine torn down inside the application's destructor could still be running a
    // script there. A later shared() makes a new worker (a program started again in the same process).
    static ScriptWorker &shared();
    static void closeShared();

    ScriptWorker();
    explicit ScriptWorker(Options options);
    ~ScriptWorker();
    ScriptWorker(const ScriptWorker &) = delete;
    ScriptWorker &operator=(const ScriptWorker &) = delete;

    // Ends both engines: interrupts what runs, fails what waits, and waits for the threads, each engine deleted on its
    // own thread. Safe to call twice; call it on the thread that made the worker.
    void close();

    // The highlighter's HTML for the code under the language name as given, or none when the language is unknown
    // or the highlighter fails or passes its limit.
    QFuture<std::optional<QString>> highlightHtml(const QString &code, const QString &language);

    struct TexResult {
        std::optional<QString> svg; // the formula as SVG text, its colour "currentColor"
        QString error;              // why there is none
    };
    QFuture<TexResult> texToSvg(const QString &tex, bool display);
    // Loads the typesetter in the background and runs a few formulas through it, so that the first formula of an
    // answer meets a warm engine. Does nothing once the typesetter has started; the warm-up gives way to a formula
    // that comes meanwhile, and a bundle that cannot be loaded leaves the typesetter failing as above.
    void warmTypesetter();
    // Whether anything was asked of the typesetter, and whether it has loaded its bundle (for tests).
    bool typesetterStarted() const;
    bool typesetterLoaded() const;

    // The highlighter's language names.
    QFuture<QStringList> languages();

    // Runs a script in the highlighter's engine under the highlight limit and gives its result as text, or an "Error: …"
    // text (tests add grammars with it).
    QFuture<QString> evaluate(const QString &script);

private:
    class Engine;
    std::unique_ptr<Engine> m_highlighter;
    std::unique_ptr<Engine> m_typesetter;
};

// Calls `done` with the future's result on `receiver`'s thread once it finishes, and never once `receiver` is
// gone. A context-bound continuation cannot do this: it asserts when its context goes first, as a widget or the
// application may while a request is still running.
template<typename T, typename F>
void whenFinished(QFuture<T> future, QObject *receiver, F done)
{
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(std::move(future));
}

} // namespace lumaroq
