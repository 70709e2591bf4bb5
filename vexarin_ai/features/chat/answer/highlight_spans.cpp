#include "vexarin_ai/features/chat/answer/highlight_spans.h"

#include "vexarin_ai/features/chat/answer/script_worker.h"

#include <QCache>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QMutex>

namespace lumaroq {

namespace {

QList<CodeSpan> plain(const QString &code)
{
    return {CodeSpan{.text = code}};
}

// Workers with other limits may answer otherwise, so the worker is part of the key.
QString cacheKey(const QString &code, const QString &language, const CodeColours &map, const ScriptWorker &worker)
{
    return language + QLatin1Char('\0') + QString::number(quintptr(&map), 16) + QLatin1Char(':')
        + QString::number(quintptr(&worker), 16) + QLatin1Char('\0') + code;
}

// Highlighted code by language, code and map; the cost is the code's length.
struct SpanCache {
    QMutex mutex;
    QCache<QString, QList<CodeSpan>> cache{8 << 20};
};

SpanCache &spanCache()
{
    static SpanCache c;
    return c;
}

void appendText(QList<CodeSpan> &into, const QString &text)
{
    if (text.isEmpty())
        return;
    into.append(CodeSpan{.text = text});
}

QString unescape(QStringView s)
{
    if (!s.contains(QLatin1Char('&')))
        return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i];
            continue;
        }
        const qsizetype end = s.indexOf(QLatin1Char(';'), i);
        if (end < 0) {
            out += s[i];
            continue;
        }
        const QStringView name = s.mid(i + 1, end - i - 1);
        QChar c;
        if (name == QLatin1String("amp"))
            c = QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            c = QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            c = QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            c = QLatin1Char('"');
        else if (name == QLatin1String("#x27") || name == QLatin1String("#39"))
            c = QLatin1Char('\'');
        if (c.isNull()) {
            out += s[i];
            continue;
        }
        out += c;
        i = end;
    }
    return out;
}

} // namespace

bool CodeSpan::operator==(const CodeSpan &other) const
{
    return text == other.text && colour == other.colour && children == other.children;
}

QList<CodeSpan> codeSpansFromHtml(const QString &html, const CodeColours &map)
{
    // The highlighter writes only <span class="…"> and </span> around text with &, <, >, " and ' escaped.
    QList<QList<CodeSpan>> stack(1);
    QList<CodeSpan> open;
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? n : lt;
        appendText(stack.last(), unescape(QStringView(html).mid(i, textEnd - i)));
        if (lt < 0)
            break;
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt);
        if (gt < 0) {
            appendText(stack.last(), unescape(QStringView(html).mid(lt)));
            break;
        }
        const QStringView tag = QStringView(html).mid(lt + 1, gt - lt - 1);
        if (tag.startsWith(QLatin1String("/span"))) {
            if (stack.size() > 1) {
                CodeSpan span = open.takeLast();
                span.children = stack.takeLast();
                stack.last().append(std::move(span));
            }
        } else if (tag.startsWith(QLatin1String("span"))) {
            CodeSpan span;
            const qsizetype q = tag.indexOf(QLatin1String("class=\""));
            if (q >= 0) {
                const qsizetype from = q + 7;
                const qsizetype to = tag.indexOf(QLatin1Char('"'), from);
                QString cls = tag.mid(from, (to < 0 ? tag.size() : to) - from).toString();
                if (cls.startsWith(QLatin1String("hljs-")))
                    cls = cls.mid(5);
                const qsizetype space = cls.indexOf(QLatin1Char(' '));
                if (space >= 0)
                    cls.truncate(space);
                const auto it = map.constFind(cls);
                if (it != map.constEnd())
                    span.colour = *it;
            }
            open.append(span);
            stack.append(QList<CodeSpan>());
        } else {
            appendText(stack.last(), unescape(QStringView(html).mid(lt, gt - lt + 1)));
        }
        i = gt + 1;
    }
    while (stack.size() > 1) {
        CodeSpan span = open.takeLast();
        span.children = stack.takeLast();
        stack.last().append(std::move(span));
    }
    return stack.first();
}

static void flatten(const QList<CodeSpan> &spans, QRgb inherited, QList<CodeRun> &out)
{
    for (const auto &s : spans) {
        const QRgb c = s.colour.value_or(inherited);
        if (!s.text.isEmpty()) {
            if (!out.isEmpty() && out.last().colour == c)
                out.last().text += s.text;
            else
                out.append(CodeRun{s.text, c});
        }
        flatten(s.children, c, out);
    }
}

QList<CodeRun> codeRuns(const QList<CodeSpan> &spans, const CodeColours &map)
{
    QList<CodeRun> out;
    flatten(spans, map.value(QStringLiteral("_base"), 0xFF000000), out);
    return out;
}

std::optional<QList<CodeSpan>> cachedHighlightSpans(const QString &code, const std::optional<QString> &language,
                                                    const CodeColours &map, ScriptWorker *worker)
{
    if (!language)
        return plain(code);
    SpanCache &c = spanCache();
    QMutexLocker lock(&c.mutex);
    if (const QList<CodeSpan> *hit = c.cache.object(cacheKey(code, language->toLower(), map, worker ? *worker : ScriptWorker::shared())))
        return *hit;
    return std::nullopt;
}

QFuture<QList<CodeSpan>> highlightSpansAsync(const QString &code, const std::optional<QString> &language,
                                             const CodeColours &map, ScriptWorker *worker)
{
    ScriptWorker &w = worker ? *worker : ScriptWorker::shared();
    if (auto hit = cachedHighlightSpans(code, language, map, &w))
        return QtFuture::makeReadyFuture(std::move(*hit));
    const QString lang = language->toLower();
    return w.highlightHtml(code, lang).then([code, lang, &map, &w](const std::optional<QString> &html) {
        QList<CodeSpan> spans = html ? codeSpansFromHtml(*html, map) : plain(code);
        SpanCache &c = spanCache();
        QMutexLocker lock(&c.mutex);
        c.cache.insert(cacheKey(code, lang, map, w), new QList<CodeSpan>(spans), std::max<qsizetype>(1, code.size()));
        return spans;
    });
}

QList<CodeSpan> highlightSpans(const QString &code, const std::optional<QString> &language, const CodeColours &map,
                               ScriptWorker *worker)
{
    QFuture<QList<CodeSpan>> f = highlightSpansAsync(code, language, map, worker);
    f.waitForFinished();
    return f.result();
}

void writeCodeRuns(QTextDocument &document, const QList<CodeRun> &runs, const QTextBlockFormat &format)
{
    document.clear();
    QTextCursor c(&document);
    c.setBlockFormat(format);
    for (const CodeRun &run : runs) {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgba(run.colour));
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                c.insertBlock(format, f);
            if (!lines[i].isEmpty())
                c.insertText(lines[i], f);
        }
    }
}

} // namespace lumaroq
