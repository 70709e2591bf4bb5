#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace lumaroq {

// The folder data/ beside the program, where the application library is, in the build folder as when installed:
// the library of that name there, as QPluginLoader takes it (without its prefix and suffix).
QString libraryBesideTheProgram(const QString &name);

// The plug-in object of the Qt plug-in library at the path; null, with the reason logged, when it cannot be loaded.
// The loader reads the library's metadata before it loads any of its code: a file that is no plug-in of this Qt is
// refused unrun. The library is never unloaded.
QObject *loadPluginLibrary(const QString &path);
// Logs that the library at the path holds a plug-in of another interface than the one of that identifier.
void logRefusedLibrary(const QString &path, const char *iid);

// A library of the program's own, in data/ beside the application library, that holds what only some uses of the
// program need (the preview's web engine, the recorder, the speech engine) together with the Qt modules and system
// libraries behind it. It is loaded at the first call of instance(), once, so that a program that never uses it maps
// none of them. A library that is missing or holds no object of the Interface gives none, remembered: it is not
// tried again, and its users fall back as they do where the platform lacks the device or engine behind it.
// The Interface is a Qt plug-in interface (Q_DECLARE_INTERFACE). Used on the UI thread only.
template<typename Interface>
class LateLibrary {
public:
    // What tests replace before the first use.
    struct Options {
        // The library, as QPluginLoader takes it (its suffix may be left out). Empty: the library of this name
        // beside the program (libraryBesideTheProgram).
        QString path;
        // Loads the library at the path; tests hand in an object of their own.
        std::function<Interface *(const QString &path)> load = loadLibrary;
    };

    explicit LateLibrary(QString name) : m_name(std::move(name)) {}

    Options &options() { return m_options; }

    // The library's object, loaded now at the first call; null when there is none. Later calls give the same.
    Interface *instance()
    {
        if (!m_started) {
            m_started = true;
            m_instance = m_options.load(m_options.path.isEmpty() ? besideTheProgram() : m_options.path);
        }
        return m_instance;
    }

    // Whether instance() was called in this process.
    bool started() const { return m_started; }

    QString besideTheProgram() const { return libraryBesideTheProgram(m_name); }

    // The Interface of the library at the path; null, with the reason logged, when it cannot be loaded or holds
    // an object of another interface.
    static Interface *loadLibrary(const QString &path)
    {
        QObject *object = loadPluginLibrary(path);
        auto *found = qobject_cast<Interface *>(object);
        if (object && !found)
            logRefusedLibrary(path, qobject_interface_iid<Interface *>());
        return found;
    }

private:
    QString m_name;
    Options m_options;
    Interface *m_instance = nullptr;
    bool m_started = false;
};

} // namespace lumaroq
