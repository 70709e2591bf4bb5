#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumaroq {

// A speech output. Both operations may fail; the read-aloud controller only logs their failures.
class Speaker {
public:
    virtual ~Speaker() = default;

    // Completes when the utterance has ended, whether it finished or was stopped.
    virtual QCoro::Task<> speak(QString text) = 0;
    virtual QCoro::Task<> stop() = 0;
};

} // namespace lumaroq
