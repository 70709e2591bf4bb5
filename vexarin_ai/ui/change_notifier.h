#pragma once

#include <QObject>

namespace lumaroq {

// The base of every change-notifying controller: views connect to changed() and rebuild. After
// dispose() nothing is notified any more, so work that ends after its screen went changes nothing
// on screen; a subclass with more to end overrides dispose() and calls this one.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool disposed() const { return m_disposed; }
    virtual void dispose() { m_disposed = true; }

signals:
    void changed();

protected:
    void notify()
    {
        if (!m_disposed)
            emit changed();
    }

private:
    bool m_disposed = false;
};

} // namespace lumaroq
