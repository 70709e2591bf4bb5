#include "platform/script_engine/script_engine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

namespace lumaroq {

namespace {

// The engine's departures from the language standard that the bundled libraries trip over.
constexpr auto kPrelude = R"JS((function () {
    var source = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source');
    // The engine writes a backslash before every slash of a source, so sources rebuilt from sources drift.
    Object.defineProperty(RegExp.prototype, 'source', {
        configurable: true,
        get: function () { return source.get.call(this).replace(/\\\//g, '/'); }
    });
    // Sorting an array after unshift() leaves it unchanged: sort a copy and write it back.
    var sort = Array.prototype.sort;
    Array.prototype.sort = function (compare) {
        var copy = Array.prototype.slice.call(this);
        if (compare === undefined) sort.call(copy); else sort.call(copy, compare);
        for (var i = 0; i < copy.length; ++i) this[i] = copy[i];
        return this;
    };
    // Object.isFrozen(null) throws instead of answering true.
    var isFrozen = Object.isFrozen;
    Object.isFrozen = function (o) {
        return (o === null || (typeof o !== 'object' && typeof o !== 'function')) ? true : isFrozen(o);
    };
})();)JS";

ScriptEngine::Result resultOf(const QJSValue &value)
{
    ScriptEngine::Result result;
    result.error = value.isError();
    if (!value.isUndefined() && !value.isNull())
        result.value = value.toVariant();
    result.text = value.toString();
    return result;
}

class QtScriptEngine : public ScriptEngine {
public:
    QtScriptEngine()
    {
        m_engine.installExtensions(QJSEngine::ConsoleExtension);
        m_engine.globalObject().setProperty(QStringLiteral("globalThis"), m_engine.globalObject());
        m_engine.evaluate(QString::fromUtf8(kPrelude));
    }

    Result evaluate(const QString &script, const QString &fileName) override
    {
        return resultOf(m_engine.evaluate(script, fileName));
    }

    void setGlobalTexts(const QString &name, const QHash<QString, QString> &texts) override
    {
        QJSValue object = m_engine.newObject();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            object.setProperty(it.key(), it.value());
        m_engine.globalObject().setProperty(name, object);
    }

    bool hasGlobalObject(const QString &name) override { return m_engine.globalObject().property(name).isObject(); }

    Result call(const QString &object, const QString &function, const QVariantList &arguments) override
    {
        QJSValueList args;
        args.reserve(arguments.size());
        for (const QVariant &argument : arguments)
            args.append(m_engine.toScriptValue(argument));
        return resultOf(m_engine.globalObject().property(object).property(function).call(args));
    }

    void setInterrupted(bool interrupted) override { m_engine.setInterrupted(interrupted); }

private:
    QJSEngine m_engine;
};

class QtSvgPicture : public SvgPicture {
public:
    explicit QtSvgPicture(const QByteArray &svg) : m_renderer(svg) {}
    void render(QPainter *painter, const QRectF &bounds) override { m_renderer.render(painter, bounds); }

private:
    QSvgRenderer m_renderer;
};

} // namespace

void prepareQtScriptEngines()
{
    // The engine's compiled code does not survive an interruption: a run cut short by its limit, or by the program's
    // end, now and then took the process down inside that code. Interpreted, an interruption unwinds as a thrown error
    // does, and the bundles run no slower: their functions run too few times for the compiling to pay. Set before the
    // first engine is made, as the engine reads it when it is made; an explicit setting of the environment stays.
    if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
        qputenv("QV4_FORCE_INTERPRETER", "1");
    // The bundles' minified code uses functions before their declarations, which is valid; the engine's compiler
    // would warn about each.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.compiler.warning=false"));
}

std::unique_ptr<ScriptEngine> createQtScriptEngine()
{
    return std::make_unique<QtScriptEngine>();
}

std::unique_ptr<SvgPicture> createQtSvgPicture(const QByteArray &svg)
{
    return std::make_unique<QtSvgPicture>(svg);
}

} // namespace lumaroq
