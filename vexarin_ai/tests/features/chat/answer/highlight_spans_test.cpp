#include "vexarin_ai/features/chat/answer/highlight_spans.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

// A bit of everything that grammars colour: comments, strings with escapes, numbers, keywords, tags, markup.
constexpr auto kSample = R"(#!/usr/bin/env run
// comment: the <b>answer</b> & "quotes" 'single'
/* block */ # hash comment -- dash comment ; semicolon
import os, sys; from x import y
#include <stdio.h>
@decorator
def main(argv: list[str]) -> int:
    """Doc string"""
    value = 0x1F + 42 * 3.14e-2 - 1_000
    text = "a \"quoted\" string\n" + 'it''s' + `template ${value}`
    if value >= 10 and not None or True: return -1
    for (int i = 0; i < 10; ++i) { printf("%d\n", i); }
    regex = /a\/b[0-9]+$/gi
    <div class="x" id='y'>Hello &amp; bye</div>
    SELECT name, COUNT(*) FROM users WHERE id = 1 GROUP BY name;
    $var = @array[1]; %hash{key} => 'v'
    fn main() -> Result<(), Box<dyn Error>> { let mut x: u32 = 5; }
    - item
    * [link](http://example.org) **bold** _em_
    key: value
    [section]
    \begin{equation} x^2 \end{equation}
end
)";

QJsonObject nodeReference(const QString &sample)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(sample.toUtf8());
    file.flush();
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(LUMAROQ_SOURCE_DIR "/js/tools/highlight-reference.mjs"),
                                        file.fileName()});
    if (!node.waitForFinished(60000) || node.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

TEST(ScriptWorkerTest, HighlightsEveryLanguageAsNodeDoes)
{
    const QJsonObject reference = nodeReference(QString::fromUtf8(kSample));
    ASSERT_GT(reference.size(), 150) << "node did not give the reference";
    ScriptWorker worker;
    const QStringList languages = worker.languages().result();
    EXPECT_EQ(languages.size(), reference.size());
    int compared = 0;
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        const auto html = worker.highlightHtml(QString::fromUtf8(kSample), language).result();
        ASSERT_TRUE(html.has_value());
        EXPECT_EQ(html->toStdString(), reference.value(language).toString().toStdString());
        ++compared;
    }
    EXPECT_EQ(compared, reference.size());
}

TEST(ScriptWorkerTest, TypesetsTexAndReportsErrors)
{
    ScriptWorker worker;
    const auto ok = worker.texToSvg(QStringLiteral("\\frac{a}{b} + \\sqrt{x^2}"), true).result();
    ASSERT_TRUE(ok.svg.has_value()) << ok.error.toStdString();
    EXPECT_TRUE(ok.svg->startsWith(QLatin1String("<svg")));
    EXPECT_TRUE(ok.svg->contains(QLatin1String("viewBox")));
    EXPECT_TRUE(ok.svg->contains(QLatin1String("currentColor")));
    // A package of the static set works without loading anything.
    EXPECT_TRUE(worker.texToSvg(QStringLiteral("\\ce{H2O}"), false).result().svg.has_value());

    const char *broken[] = {"\\frac{a}{", "\\undefinedmacro{x}", "x^^"};
    for (const char *tex : broken) {
        SCOPED_TRACE(tex);
        const auto r = worker.texToSvg(QString::fromLatin1(tex), false).result();
        EXPECT_FALSE(r.svg.has_value());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(HighlightSpansTest, SpansFromTheHighlightersHtml)
{
    const CodeColours &map = lightCodeColours();
    const auto spans = codeSpansFromHtml(
        QStringLiteral("<span class=\"hljs-keyword\">if</span> a &lt; b &amp;&amp; <span class=\"hljs-string\">"
                       "&quot;x&#x27;<span class=\"hljs-subst\">${y}</span>&quot;</span><span class=\"language-xml\">"
                       "<span class=\"hljs-tag\">&lt;p&gt;</span></span>"),
        map);
    const QList<CodeSpan> expected{
        {.text = {}, .colour = 0xFFD73A49, .children = {{.text = QStringLiteral("if")}}},
        {.text = QStringLiteral(" a < b && ")},
        {.text = {}, .colour = 0xFF032F62,
         .children = {{.text = QStringLiteral("\"x'")},
                      {.text = {}, .colour = std::nullopt, .children = {{.text = QStringLiteral("${y}")}}},
                      {.text = QStringLiteral("\"")}}},
        {.text = {}, .colour = std::nullopt,
         .children = {{.text = {}, .colour = 0xFF22863A, .children = {{.text = QStringLiteral("<p>")}}}}},
    };
    EXPECT_EQ(spans, expected);
    // A class the map lacks ("subst" in the light map) takes the colour around it.
    const auto runs = codeRuns(spans, map);
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[2], (CodeRun{QStringLiteral("\"x'${y}\""), 0xFF032F62}));
    EXPECT_EQ(runs[1].colour, 0xFF24292E);
}

TEST(HighlightSpansTest, PlainWhenThereIsNothingToHighlightWith)
{
    ScriptWorker worker;
    const QString code = QStringLiteral("print(\"hi\")\n");
    const QList<CodeSpan> plain{{.text = code}};
    EXPECT_EQ(highlightSpans(code, std::nullopt, lightCodeColours(), &worker), plain);
    EXPECT_EQ(highlightSpans(code, QStringLiteral("no-such-language"), lightCodeColours(), &worker), plain);
    // Highlighted under the lower-cased name, and cached.
    const auto spans = highlightSpans(code, QStringLiteral("Python"), darkCodeColours(), &worker);
    EXPECT_NE(spans, plain);
    EXPECT_EQ(cachedHighlightSpans(code, QStringLiteral("PYTHON"), darkCodeColours(), &worker), spans);
    EXPECT_FALSE(cachedHighlightSpans(code, QStringLiteral("python"), lightCodeColours(), &worker).has_value());
}

TEST(HighlightSpansTest, AStuckGrammarFallsBackToPlainWithinItsLimit)
{
    ScriptWorker worker({.highlightLimit = std::chrono::milliseconds(300)});
    // A grammar whose callback never returns stands for a grammar stuck on a pathological input.
    ASSERT_EQ(worker.evaluate(QStringLiteral("lumaroq.registerLanguage('stuck', function () {"
                                             " return {contains: [{begin: /x/, 'on:begin': function () {"
                                             " for (;;) {} }}]}; }); 'ok'")).result(),
              QStringLiteral("ok"));
    // A first run also compiles the highlighter's own code and the grammar, which under the sanitizers can take
    // longer than the limit: it runs before the clock starts, on other code (results are kept by code), so that
    // only a run the limit cuts short is timed.
    const CodeColours &colours = lightCodeColours();
    EXPECT_EQ(highlightSpans(QStringLiteral("x"), QStringLiteral("stuck"), colours, &worker),
              (QList<CodeSpan>{{.text = QStringLiteral("x")}}));
    const QString code = QStringLiteral("a x b");
    QElapsedTimer timer;
    timer.start();
    const auto spans = highlightSpans(code, QStringLiteral("stuck"), colours, &worker);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(spans, (QList<CodeSpan>{{.text = code}}));
    // The engine works again after the interruption.
    EXPECT_NE(highlightSpans(QStringLiteral("int x = 1;"), QStringLiteral("cpp"), lightCodeColours(), &worker),
              (QList<CodeSpan>{{.text = QStringLiteral("int x = 1;")}}));
}

} // namespace
} // namespace lumaroq
