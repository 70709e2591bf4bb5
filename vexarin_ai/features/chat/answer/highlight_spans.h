#pragma once

#include "vexarin_ai/features/chat/answer/code_colours.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class QTextBlockFormat;
class QTextDocument;

namespace lumaroq {

class ScriptWorker;

// One styled piece of highlighted code: a leaf holds text, any other span holds children.
struct CodeSpan {
    QString text;
    std::optional<QRgb> colour; // none: the colour of the span around it
    QList<CodeSpan> children;

    bool operator==(const CodeSpan &other) const; // not defaulted: the type is incomplete inside its own list

};

// A run of code text in its resolved colour, for laying the spans out.
struct CodeRun {
    QString text;
    QRgb colour;
    bool operator==(const CodeRun &) const = default;
};

// The highlighter's HTML (class-named spans around escaped text) as spans coloured by the map.
QList<CodeSpan> codeSpansFromHtml(const QString &html, const CodeColours &map);
// The spans flattened into runs, a span without a colour of its own taking its parent's, the top level "_base".
QList<CodeRun> codeRuns(const QList<CodeSpan> &spans, const CodeColours &map);
// Replaces the document's text with the runs in their colours, a block of the format for each line.
void writeCodeRuns(QTextDocument &document, const QList<CodeRun> &runs, const QTextBlockFormat &format);

// Spans covering the whole code: highlighted under the language lower-cased, or one plain span when there is no
// language or the highlighter fails, does not know it, or passes its time limit. Results are cached by language,
// code and map. The future completes on the script worker's thread.
QFuture<QList<CodeSpan>> highlightSpansAsync(const QString &code, const std::optional<QString> &language,
                                             const CodeColours &map, ScriptWorker *worker = nullptr);
// The cached spans, when this code was highlighted before; without a language always the plain span.
std::optional<QList<CodeSpan>> cachedHighlightSpans(const QString &code, const std::optional<QString> &language,
                                                    const CodeColours &map, ScriptWorker *worker = nullptr);
// The same, waiting for the result (views use the asynchronous form; the UI thread must not wait on it).
QList<CodeSpan> highlightSpans(const QString &code, const std::optional<QString> &language, const CodeColours &map,
                               ScriptWorker *worker = nullptr);

} // namespace lumaroq
