// The local files server's search and diff against the common command-line tools on the same data.
// Run by hand: build-files/bench/local_files_bench
#include "vexarin_ai/bridge/local_files/local_file_tools.h"
#include "vexarin_ai/bridge/local_files/text_diff.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace lumaroq;

namespace {

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100; // 20,000 files
constexpr int linesPerFile = 220;   // about 15 KB a file, 300 MB in all
const char *const needle = "Quasar-Lantern";

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

QByteArray wordsLine(QRandomGenerator &random)
{
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "render", "buffer", "widget", "return",
                                        "const", "value", "index", "string", "window", "folder", "search", "needle"};
    QByteArray line;
    while (line.size() < 64) {
        line += words[random.bounded(16)];
        line += ' ';
    }
    return line + '\n';
}

// A tree of plain text files with the needle in every 113th file, generated once per run.
class SearchTree {
public:
    static SearchTree &instance()
    {
        static SearchTree tree;
        return tree;
    }
    QString root() const { return m_root; }
    qint64 bytes() const { return m_bytes; }

private:
    SearchTree()
    {
        m_root = QDir(m_dir.path()).canonicalPath() + "/tree";
        QRandomGenerator random(42);
        int file = 0;
        for (int f = 0; f < folderCount; ++f) {
            const QString folder = QStringLiteral("%1/dir%2").arg(m_root).arg(f, 3, 10, QChar('0'));
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i, ++file) {
                QByteArray content;
                for (int l = 0; l < linesPerFile; ++l)
                    content += wordsLine(random);
                if (file % 113 == 0)
                    content += QByteArray("the ") + needle + " shines here\n";
                QFile out(QStringLiteral("%1/file%2.txt").arg(folder).arg(i, 3, 10, QChar('0')));
                out.open(QIODevice::WriteOnly);
                out.write(content);
                m_bytes += content.size();
            }
        }
    }

    QTemporaryDir m_dir;
    QString m_root;
    qint64 m_bytes = 0;
};

void BM_SearchFiles(benchmark::State &state)
{
    SearchTree &tree = SearchTree::instance();
    const LocalFileTools tools {WorkspaceGuard({tree.root()})};
    const Json arguments {{"query", "quasar-lantern"}};
    qsizetype matches = 0;
    for (auto _ : state) {
        const ToolOutcome outcome = tools.searchFiles(arguments);
        matches = outcome.text.count('\n') + 1;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(state.iterations() * tree.bytes());
}
BENCHMARK(BM_SearchFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same search with ripgrep: fixed text, any case, line numbers, every file.
void ripgrep(benchmark::State &state, const char *threads)
{
    SearchTree &tree = SearchTree::instance();
    const QByteArray command = QStringLiteral("rg --fixed-strings --ignore-case --line-number --no-ignore %1 %2 %3 > /dev/null")
                                   .arg(QString::fromLatin1(threads), shellQuoted(needle), shellQuoted(tree.root()))
                                   .toLocal8Bit();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("rg failed (is ripgrep installed?)");
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes());
}
void BM_Ripgrep(benchmark::State &state) { ripgrep(state, ""); }
void BM_RipgrepOneThread(benchmark::State &state) { ripgrep(state, "--threads 1"); }
BENCHMARK(BM_Ripgrep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two 20,000-line texts: changes spread over the whole file (the middle is too large for the table
// and falls back to removed-then-added), or fifty changes within one block of 1,000 lines.
struct DiffPair {
    QString before, after;
    QString beforePath, afterPath;
};

DiffPair &diffPair(bool spread)
{
    static QTemporaryDir dir;
    static std::unique_ptr<DiffPair> pairs[2];
    auto &pair = pairs[spread ? 1 : 0];
    if (!pair) {
        pair = std::make_unique<DiffPair>();
        QRandomGenerator random(7);
        for (int i = 0; i < 20000; ++i) {
            const QString line = QStringLiteral("%1 %2").arg(i).arg(QString::fromLatin1(wordsLine(random).trimmed()));
            pair->before += line + '\n';
            const bool changed = spread ? i % 400 == 17 : (i >= 9000 && i < 10000 && i % 20 == 3);
            pair->after += (changed ? line + QStringLiteral(" (changed)") : line) + '\n';
        }
        const QString name = spread ? "spread" : "block";
        pair->beforePath = dir.path() + "/" + name + "-before.txt";
        pair->afterPath = dir.path() + "/" + name + "-after.txt";
        for (const auto &[path, text] : {std::pair {pair->beforePath, pair->before}, std::pair {pair->afterPath, pair->after}}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text.toUtf8());
        }
    }
    return *pair;
}

void unified(benchmark::State &state, bool spread)
{
    const DiffPair &pair = diffPair(spread);
    for (auto _ : state) {
        const QList<DiffLine> lines = unifiedDiff(pair.before, pair.after);
        benchmark::DoNotOptimize(lines);
    }
}
void diffTool(benchmark::State &state, bool spread)
{
    const DiffPair &pair = diffPair(spread);
    const QByteArray command =
        QStringLiteral("diff -u %1 %2 > /dev/null").arg(shellQuoted(pair.beforePath), shellQuoted(pair.afterPath)).toLocal8Bit();
    for (auto _ : state) {
        if (WEXITSTATUS(std::system(command.constData())) != 1)
            state.SkipWithError("diff did not report a difference");
    }
}
void BM_UnifiedDiffSpread(benchmark::State &state) { unified(state, true); }
void BM_DiffToolSpread(benchmark::State &state) { diffTool(state, true); }
void BM_UnifiedDiffBlock(benchmark::State &state) { unified(state, false); }
void BM_DiffToolBlock(benchmark::State &state) { diffTool(state, false); }
BENCHMARK(BM_UnifiedDiffSpread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffToolSpread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnifiedDiffBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffToolBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
