#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumaroq {

// One cited web source; its number is the citation mark in the answer text.
struct Source {
    qint64 n = 0;
    QString title; // never empty while the site is known: falls back to the site
    QString url;
    QString site;  // falls back to the url's host, or to the url when it is no URI

    // The url when it is an absolute http or https address; the views show the source unlinked
    // otherwise.
    std::optional<QUrl> link() const;

    bool operator==(const Source &) const = default;

    static Source fromJson(const Json &j);
};

// The sources of a running task merged into those already shown: a number already present keeps
// its old source, a repeated new number its first occurrence; the result is ordered by number.
// When nothing is new, the old list itself comes back (shared, not copied).
QList<Source> mergeSources(const QList<Source> &old, const QList<Source> &added);

} // namespace lumaroq
