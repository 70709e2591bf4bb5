#pragma once

#include <QObject>
#include <QTimer>

namespace lumaroq {

// The two seconds of "Copied" that a copy button shows after each copy: copying again within them starts the two
// seconds anew. It ends with its owner, so a button that goes takes its timer with it.
class CopiedState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMilliseconds = 2000;

    explicit CopiedState(QObject *parent = nullptr);

    bool on() const { return m_on; }
    // Turns the state on, or keeps it on for two more seconds.
    void start();

signals:
    // The state turned on or off.
    void changed();

private:
    QTimer m_timer;
    bool m_on = false;
};

} // namespace lumaroq
