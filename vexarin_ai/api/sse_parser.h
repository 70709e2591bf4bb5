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
class SseParser {
public:
    // Feeds one chunk of the body. A malformed sequence ends the input: the events before it are
    // given back, hasDecodeError() turns true, and the next call (or close) throws SseDecodeError.
    std::vector<SseEvent> addBytes(QByteArrayView bytes);
    bool hasDecodeError() const { return m_decodeError; }
    // Feeds decoded text.
    std::vector<SseEvent> add(QStringView text);
    // Ends the body: a pending line and event are delivered; a character cut off at the end throws.
    std::vector<SseEvent> close();

private:
    // Decodes as far as the bytes are well-formed; false when it stopped at a malformed sequence.
    bool decode(QByteArrayView bytes);
    void endLine(QStringView line, std::vector<SseEvent> &out);
    void dispatch(std::vector<SseEvent> &out);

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
};

} // namespace lumaroq
