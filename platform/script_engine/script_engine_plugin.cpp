// The library script_engine: the script engine over Qt Qml and the SVG pictures over Qt Svg, which the program loads
// when it first highlights code or typesets a formula.
#include "platform/script_engine/script_engine.h"

#include <QObject>

namespace lumaroq {

class ScriptEnginePlugin : public QObject, public ScriptEngineLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumaroqScriptEngineLibrary_iid)
    Q_INTERFACES(lumaroq::ScriptEngineLibrary)
public:
    // Made on the UI thread when the library loads, before any engine thread asks for an engine.
    ScriptEnginePlugin() { prepareQtScriptEngines(); }

    std::unique_ptr<ScriptEngine> createEngine() override { return createQtScriptEngine(); }
    std::unique_ptr<SvgPicture> createSvgPicture(const QByteArray &svg) override { return createQtSvgPicture(svg); }
};

} // namespace lumaroq

#include "script_engine_plugin.moc"
