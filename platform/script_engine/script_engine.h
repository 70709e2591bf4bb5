#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QtPlugin>

#include <memory>

class QPainter;
class QRectF;

namespace lumaroq {

// A script engine that runs the program's own bundles (the answer's highlighter and typesetter). It comes with what
// the bundles expect of the language and this engine lacks (globalThis, console, the prelude in the library's
// source) already in place. Used on the thread that made it, except setInterrupted.
class ScriptEngine {
public:
    // What a run gave.
    struct Result {
        bool error = false; // it threw, or was interrupted
        QVariant value;     // texts, numbers, flags, lists and objects as Qt's types; invalid for undefined and null
        QString text;       // the value as the language turns it into text; a thrown error's is "Error: …"
    };

    virtual ~ScriptEngine() = default;

    // Runs the script at the global scope; the file name is what its messages name it.
    virtual Result evaluate(const QString &script, const QString &fileName = {}) = 0;
    // Makes a global object of that name with the texts as its properties.
    virtual void setGlobalTexts(const QString &name, const QHash<QString, QString> &texts) = 0;
    // Whether the global of that name is an object.
    virtual bool hasGlobalObject(const QString &name) = 0;
    // Calls the function of that name of the global object of that name with the arguments (texts and flags).
    virtual Result call(const QString &object, const QString &function, const QVariantList &arguments) = 0;
    // Makes the script running now, and every later one, throw at once until it is set false again. From any
    // thread.
    virtual void setInterrupted(bool interrupted) = 0;
};

// An SVG picture, parsed once, drawn at any size.
class SvgPicture {
public:
    virtual ~SvgPicture() = default;
    // Draws it to fill the rectangle.
    virtual void render(QPainter *painter, const QRectF &bounds) = 0;
};

// The side of the library script_engine in data/ that the program sees. The library holds the engine over Qt Qml and
// the SVG renderer over Qt Svg: the program loads it when it first highlights code or typesets a formula.
class ScriptEngineLibrary {
public:
    virtual ~ScriptEngineLibrary() = default;
    // A new engine for the calling thread; may be called on several threads at once.
    virtual std::unique_ptr<ScriptEngine> createEngine() = 0;
    // The picture of the SVG text (UTF-8); one that cannot be read draws nothing.
    virtual std::unique_ptr<SvgPicture> createSvgPicture(const QByteArray &svg) = 0;
};

template<typename Interface>
class LateLibrary;
// The library script_engine beside the program, loaded at its first instance(), on the UI thread.
LateLibrary<ScriptEngineLibrary> &scriptEngineLibrary();

// The engine and the pictures over Qt Qml and Qt Svg; in the library only.
std::unique_ptr<ScriptEngine> createQtScriptEngine();
std::unique_ptr<SvgPicture> createQtSvgPicture(const QByteArray &svg);
// Prepares the process for the engines, before the first is made.
void prepareQtScriptEngines();

} // namespace lumaroq

// The version goes up whenever the interface changes, so that a stale library is refused rather than misread.
#define LumaroqScriptEngineLibrary_iid "org.lumaroq.ScriptEngineLibrary/1"
Q_DECLARE_INTERFACE(lumaroq::ScriptEngineLibrary, LumaroqScriptEngineLibrary_iid)
