#include "vexarin_ai/api/sse_parser.h"

namespace lumaroq {

namespace {

// Length of the UTF-8 sequence that begins with this byte; 0 for a byte that cannot begin one.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes one complete sequence strictly (no overlong forms, no surrogates, nothing past
// U+10FFFF) and appends it; false when it is malformed.
bool appendSequence(const uchar *s, int length, QString &out)
{
    char32_t c = 0;
    switch (length) {
    case 2:
        if ((s[1] & 0xC0) != 0x80)
            return false;
        c = (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        break;
    case 3:
        if ((s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
            return false;
        c = (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        break;
    case 4:
        if ((s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80 || (s[3] & 0xC0) != 0x80)
            return false;
        c = (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6)
            | (s[3] & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF)
            return false;
        break;
    default:
        return false;
    }
    if (c >= 0x10000) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
    return true;
}

// A continuation byte cannot start or be missing from a sequence; reject as early as the bytes
// allow, so that a malformed prefix at a chunk's end is not kept waiting.
bool prefixCanContinue(const uchar *s, int have)
{
    for (int i = 1; i < have; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return false;
    }
    if (have >= 2) {
        if (s[0] == 0xE0 && s[1] < 0xA0)
            return false; // overlong
        if (s[0] == 0xED && s[1] >= 0xA0)
            return false; // surrogate
        if (s[0] == 0xF0 && s[1] < 0x90)
            return false; // overlong
        if (s[0] == 0xF4 && s[1] >= 0x90)
            return false; // past U+10FFFF
    }
    return true;
}

} // namespace

std::optional<Json> SseEvent::json() const
{
    if (data.trimmed().isEmpty())
        return Json::object();
    Json value = Json::parse(data.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool SseParser::decode(QByteArrayView bytes)
{
    m_decoded.resize(0);
    auto s = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype n = bytes.size();
    qsizetype i = 0;
    if (!m_partial.isEmpty()) {
        const int length = sequenceLength(uchar(m_partial[0]));
        while (m_partial.size() < length && i < n)
            m_partial.append(char(s[i++]));
        const auto p = reinterpret_cast<const uchar *>(m_partial.constData());
        if (m_partial.size() < length) {
            if (!prefixCanContinue(p, int(m_partial.size())))
                return false;
            return true;
        }
        if (!appendSequence(p, length, m_decoded))
            return false;
        m_partial.clear();
    }
    m_decoded.reserve(m_decoded.size() + (n - i));
    while (i < n) {
        // Runs of ASCII are the common case.
        qsizetype start = i;
        while (i < n && s[i] < 0x80)
            ++i;
        if (i > start)
            m_decoded.append(QLatin1StringView(reinterpret_cast<const char *>(s + start), i - start));
        if (i == n)
            break;
        const int length = sequenceLength(s[i]);
        if (length == 0)
            return false;
        if (i + length > n) {
            if (!prefixCanContinue(s + i, int(n - i)))
                return false;
            m_partial = QByteArray(reinterpret_cast<const char *>(s + i), n - i);
            break;
        }
        if (!appendSequence(s + i, length, m_decoded))
            return false;
        i += length;
    }
    return true;
}

std::vector<SseEvent> SseParser::addBytes(QByteArrayView bytes)
{
    if (m_decodeError)
        throw SseDecodeError();
    if (m_tooLong)
        return {};
    m_decodeError = !decode(bytes);
    // As the web's event-stream readers do, one byte-order mark at the very start is dropped; it
    // would otherwise be part of the first field's name. Its bytes may come in several chunks.
    if (m_atStart && !m_decoded.isEmpty()) {
        m_atStart = false;
        if (m_decoded.front() == QChar(0xFEFF))
            m_decoded.remove(0, 1);
    }
    // The decoded buffer is reused by the next chunk; `add` copies what it keeps.
    return add(m_decoded);
}

std::vector<SseEvent> SseParser::add(QStringView text)
{
    std::vector<SseEvent> out;
    if (m_tooLong)
        return out;
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (m_afterCarriageReturn && n > 0) {
        m_afterCarriageReturn = false;
        if (p[0] == u'\n')
            i = 1;
    }
    while (i < n) {
        qsizetype end = i;
        while (end < n && p[end] != u'\n' && p[end] != u'\r')
            ++end;
        if (m_line.size() + (end - i) > m_maxLength) {
            refuse();
            return out;
        }
        if (end == n) {
            m_line.append(QStringView(p + i, n - i));
            break;
        }
        if (m_line.isEmpty()) {
            endLine(QStringView(p + i, end - i), out);
        } else {
            m_line.append(QStringView(p + i, end - i));
            const QString line = std::move(m_line);
            m_line = QString();
            endLine(line, out);
        }
        if (m_tooLong)
            return out;
        if (p[end] == u'\r') {
            if (end + 1 < n) {
                if (p[end + 1] == u'\n')
                    ++end;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        i = end + 1;
    }
    return out;
}

std::vector<SseEvent> SseParser::close()
{
    if (m_decodeError || !m_partial.isEmpty())
        throw SseDecodeError();
    std::vector<SseEvent> out;
    if (m_tooLong)
        return out;
    if (!m_line.isEmpty()) {
        const QString line = std::move(m_line);
        m_line = QString();
        endLine(line, out);
    }
    if (!m_tooLong)
        dispatch(out);
    return out;
}

void SseParser::endLine(QStringView line, std::vector<SseEvent> &out)
{
    if (line.isEmpty()) {
        dispatch(out);
        return;
    }
    if (line.front() == u':')
        return; // a comment, such as a keep-alive
    const qsizetype colon = line.indexOf(u':');
    const QStringView field = colon < 0 ? line : line.left(colon);
    QStringView value = colon < 0 ? QStringView() : line.mid(colon + 1);
    if (value.startsWith(u' '))
        value = value.mid(1);
    if (field == u"data") {
        if (m_data.size() + (m_dataLineCount > 0 ? 1 : 0) + value.size() > m_maxLength) {
            refuse();
            return;
        }
        if (m_dataLineCount++ > 0)
            m_data.append(u'\n');
        m_data.append(value);
    } else if (field == u"event") {
        // Streams repeat a handful of types: share the text instead of copying it per event.
        if (m_lastType != value)
            m_lastType = value.toString();
        m_eventType = m_lastType;
    }
    // "id" and "retry" are ignored: a stream is never resumed.
}

void SseParser::dispatch(std::vector<SseEvent> &out)
{
    static const QString message = QStringLiteral("message");
    if (m_dataLineCount > 0)
        out.push_back({m_eventType && !m_eventType->isEmpty() ? *m_eventType : message, std::move(m_data)});
    m_data = QString();
    m_dataLineCount = 0;
    m_eventType.reset();
}

void SseParser::refuse()
{
    m_tooLong = true;
    m_line = QString();
    m_data = QString();
    m_dataLineCount = 0;
    m_eventType.reset();
}

} // namespace lumaroq
