#include "vexarin_ai/api/records/source.h"

#include "vexarin_ai/api/records/record_json.h"

#include <QSet>

#include <algorithm>

namespace lumaroq {

std::optional<QUrl> Source::link() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme();
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 && scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return parsed;
}

Source Source::fromJson(const Json &input)
{
    const Json &j = json::unwrap(input);
    Source s;
    s.n = json::integer(json::member(j, "n"));
    s.url = json::text(json::member(j, "url")).trimmed();
    s.site = json::text(json::member(j, "site")).trimmed();
    if (s.site.isEmpty()) {
        const QUrl parsed(s.url, QUrl::StrictMode);
        s.site = parsed.isValid() ? parsed.host() : s.url;
    }
    s.title = json::text(json::member(j, "title")).trimmed();
    if (s.title.isEmpty())
        s.title = s.site;
    return s;
}

QList<Source> mergeSources(const QList<Source> &old, const QList<Source> &added)
{
    QSet<qint64> seen;
    for (const auto &s : old)
        seen.insert(s.n);
    QList<Source> kept;
    for (const auto &s : added) {
        if (!seen.contains(s.n)) {
            seen.insert(s.n);
            kept.append(s);
        }
    }
    if (kept.isEmpty())
        return old;
    QList<Source> merged = old + kept;
    std::stable_sort(merged.begin(), merged.end(), [](const Source &a, const Source &b) { return a.n < b.n; });
    return merged;
}

namespace recordjson {

QList<Source> sources(const Json &j)
{
    QList<Source> out;
    if (!j.is_array())
        return out;
    for (const auto &element : j) {
        if (!element.is_object())
            continue;
        Source s = Source::fromJson(element);
        if (s.n > 0)
            out.append(std::move(s));
    }
    return out;
}

} // namespace recordjson

} // namespace lumaroq
