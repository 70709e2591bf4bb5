#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lumaroq {

// One server-sent event.
struct SseEvent {
    QString type; // "message" when the event named none
    QString data; // data lines joined with line feeds

    // Empty or blank data is an empty object; data that is not JSON is none, unlike "null".
    std::optional<Json> json() const;
    QString toString() const { return QStringLiteral("SseEvent(%1, %2 chars)").arg(type).arg(data.size()); }
};

// A response body that is not UTF-8; it ends the stream.
class SseDecodeError : public std::runtime_error {
public:
    SseDecodeError() : std::runtime_error("malformed UTF-8 in the event stream") { }
};

// Cuts one response body into events. Bytes are decoded as UTF-8 (a character split across chunks
// stays whole; a malformed sequence throws SseDecodeError), and CR, LF and CR LF each end one line,
// also when CR and LF arrive in different chunks. Events are given back as soon as a chunk
// completes them.
//
// A line and an event's data are held only up to a limit, in UTF-16 code units: a body that goes
// past it has ended for the parser. The events before it are given back, tooLong() turns true, the
// text held so far is let go, and every later call gives nothing; the caller refuses the body.
class SseParser {
public:
    // An answer's events are its text deltas and one final message. The longest answer a model
    // writes (some 128k tokens) has about 0.5 M characters, and written as \u escapes each takes
    // six: 3 M for the final message at worst. The limit leaves room above that, and the parser
    // then holds at most two buffers of 8 MiB.
    static constexpr qsizetype defaultMaxLength = 4 * 1024 * 1024;

    explicit SseParser(qsizetype maxLength = defaultMaxLength)
        : m_maxLength(maxLength)
    {
    }

    // Feeds one chunk of the body. A malformed sequence ends the input: the events before it are
    // given back, hasDecodeError() turns true, and the next call (or close) throws SseDecodeError.
    std::vector<SseEvent> addBytes(QByteArrayView bytes);
    bool hasDecodeError() const { return m_decodeError; }
    // Feeds decoded text.
    std::vector<SseEvent> add(QStringView text);
    // Ends the body: a pending line and event are delivered; a character cut off at the end throws.
    std::vector<SseEvent> close();
    bool tooLong() const { return m_tooLong; }

private:
    // Decodes as far as the bytes are well-formed; false when it stopped at a malformed sequence.
    bool decode(QByteArrayView bytes);
    void endLine(QStringView line, std::vector<SseEvent> &out);
    void dispatch(std::vector<SseEvent> &out);
    void refuse();

    qsizetype m_maxLength;

    QString m_decoded;            // reused buffer for one chunk's text
    QByteArray m_partial;         // the first bytes of a character cut at a chunk's end
    QString m_line;               // a line that began in an earlier chunk
    QString m_data;               // the data lines so far, joined
    int m_dataLineCount = 0;
    std::optional<QString> m_eventType;
    QString m_lastType;
    bool m_afterCarriageReturn = false;
    bool m_atStart = true; // nothing decoded yet
    bool m_decodeError = false;
    bool m_tooLong = false;
};

} // namespace lumaroq
