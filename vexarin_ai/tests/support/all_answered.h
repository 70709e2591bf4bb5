#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace lumaroq::test {

// Whether every request the client sent through the manager has had its answer handed on: the client keeps each
// reply, a child of the manager, until what it awaited the answer for has run. What a test waits for before it
// looks at what a late answer must not have changed.
inline bool allAnswered(const QNetworkAccessManager &http)
{
    return http.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty();
}

} // namespace lumaroq::test
