#pragma once

#include <QByteArray>

namespace lumaroq::test {

// The size of the first HTTP/1.1 request in `bytes` when it has come whole (its head and a body framed
// by its Content-Length, as the program sends them), else -1.
inline qsizetype wholeRequestSize(const QByteArray &bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return -1;
    qint64 length = 0;
    for (const QByteArray &header : bytes.left(headEnd).split('\n')) {
        if (header.trimmed().toLower().startsWith("content-length:"))
            length = header.mid(header.indexOf(':') + 1).trimmed().toLongLong();
    }
    const qsizetype size = headEnd + 4 + length;
    return bytes.size() < size ? -1 : size;
}

// The request line of a request without its version ("POST /api/x").
inline QByteArray requestLine(const QByteArray &request)
{
    return request.left(request.indexOf(" HTTP/"));
}

} // namespace lumaroq::test
