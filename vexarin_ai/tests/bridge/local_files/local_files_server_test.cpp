#include "vexarin_ai/bridge/local_files/local_files_server.h"

#include "testing/async_test.h"
#include "testing/process_probe.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <unistd.h>

using namespace lumaroq;
using namespace std::chrono_literals;

namespace {


QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class LocalFilesServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        base = QDir(m_dir.path()).canonicalPath();
        ws = base + "/ws";
        outside = base + "/outside";
        ASSERT_TRUE(QDir().mkpath(ws));
        ASSERT_TRUE(QDir().mkpath(outside));
        put(outside + "/secret.txt", "secret");
    }

    void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void link(const QString &target, const QString &at)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    ToolOutcome call(const QString &tool, Json arguments = Json::object())
    {
        return test::await(server.call(tool, std::move(arguments), {ws}));
    }

    QTemporaryDir m_dir;
    QString base, ws, outside;
    LocalFilesServer server;
};

TEST_F(LocalFilesServerTest, AnnouncesSevenToolsWithTheirRisksAndSchemas)
{
    QStringList names;
    QStringList risks;
    for (const McpTool &tool : LocalFilesServer::tools()) {
        names.append(tool.name);
        risks.append(toString(LocalFilesServer::riskOf(tool.name)));
    }
    EXPECT_EQ(names, (QStringList {"list_workspaces", "list_dir", "read_file", "search_files", "write_file", "edit_file",
                                   "run_command"}));
    EXPECT_EQ(risks, (QStringList {"read", "read", "read", "read", "write", "write", "write"}));

    const QList<McpTool> &tools = LocalFilesServer::tools();
    EXPECT_EQ(tools[0].inputSchema.dump(), R"({"type":"object","properties":{},"additionalProperties":false})");
    EXPECT_EQ(tools[2].inputSchema.dump(),
              R"({"type":"object","properties":{"path":{"type":"string","description":"File inside a workspace."},)"
              R"("offset":{"type":"integer","minimum":1,"description":"First line to return (1-based). Default 1."},)"
              R"("limit":{"type":"integer","minimum":1,"description":"Number of lines to return. Default: as many as fit in 20000 characters."}},)"
              R"("required":["path"],"additionalProperties":false})");
    EXPECT_EQ(json::str(tools[1].description),
              R"(List the files and folders in a folder (folders end with "\"; files show their size). Only paths inside )"
              R"(the workspace folders (list_workspaces) are allowed; use absolute Windows paths, or paths relative to the first workspace.)");
    EXPECT_EQ(tools[6].inputSchema["required"], Json::parse(R"(["command","cwd"])"));
    EXPECT_FALSE(tools[6].description.contains("Only paths inside"));
}

TEST_F(LocalFilesServerTest, BadArgumentsAndUnknownToolsAreOutcomes)
{
    put(ws + "/three.txt", "one\ntwo\nthree\n");
    struct Case {
        const char *why;
        const char *tool;
        const char *arguments;
        bool ok;
        QString text;
    };
    const Case cases[] = {
        {"an unknown tool", "delete_all", "{}", false, "Unknown Local files tool \"delete_all\"."},
        {"tool names are case-sensitive", "Read_File", "{}", false, "Unknown Local files tool \"Read_File\"."},
        {"a missing path", "read_file", "{}", false, "\"path\" is required and must be a string."},
        {"an empty path", "list_dir", R"({"path":""})", false, "\"path\" is required and must be a string."},
        {"a path that is a number", "read_file", R"({"path":7})", false, "\"path\" is required and must be a string."},
        {"an offset given as a text", "read_file", R"({"path":"three.txt","offset":"2"})", false,
         "\"offset\" must be a whole number of at least 1."},
        {"an offset of 0", "read_file", R"({"path":"three.txt","offset":0})", false,
         "\"offset\" must be a whole number of at least 1."},
        {"a limit below 1", "read_file", R"({"path":"three.txt","limit":0.5})", false,
         "\"limit\" must be a whole number of at least 1."},
        {"a fractional offset is cut", "read_file", R"({"path":"three.txt","offset":2.7})", true,
         "two\nthree\n[lines 2-3 of 3]"},
        {"a null offset is none", "read_file", R"({"path":"three.txt","offset":null})", true, "one\ntwo\nthree"},
        {"a missing query", "search_files", R"({"query":""})", false, "\"query\" is required and must be a string."},
        {"content may be empty but must be a text", "write_file", R"({"path":"x.txt","content":null})", false,
         "\"content\" is required and must be a string."},
        {"a missing command", "run_command", R"({"cwd":"."})", false, "\"command\" is required and must be a string."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolOutcome outcome = call(c.tool, Json::parse(c.arguments));
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.text, c.text);
    }
}

TEST_F(LocalFilesServerTest, ReadFileShowsLinesAndSaysWhereItCut)
{
    put(ws + "/empty.txt", "");
    put(ws + "/five.txt", "1\n2\n3\n4\n5\n");
    put(ws + "/three.txt", "one\r\ntwo\rthree");
    put(ws + "/blank-first.txt", "\nsecond\n");
    put(ws + "/long-first.txt", QByteArray(25000, 'x') + "\nshort\n");
    put(ws + "/binary.bin", QByteArray("text\0more", 9));
    put(ws + "/bom.txt", "\xEF\xBB\xBFhello\n");
    QByteArray manyLines;
    for (int i = 1; i <= 3000; ++i)
        manyLines += QByteArray(9, 'a' + i % 26) + "\n"; // 10 characters a line with its separator
    put(ws + "/many.txt", manyLines);
    struct Case {
        const char *why;
        const char *arguments;
        bool ok;
        QString text;
    };
    const Case cases[] = {
        {"an empty file with any offset", R"({"path":"empty.txt","offset":4})", true, "(empty file)"},
        {"an offset past the end", R"({"path":"five.txt","offset":6})", false, ws + "/five.txt has 5 lines; offset 6 is past the end."},
        {"the whole file: no note", R"({"path":"three.txt"})", true, "one\ntwo\nthree"},
        {"from the second line", R"({"path":"three.txt","offset":2})", true, "two\nthree\n[lines 2-3 of 3]"},
        {"a limit", R"({"path":"five.txt","offset":2,"limit":2})", true, "2\n3\n[lines 2-3 of 5]"},
        {"a blank first line is kept", R"({"path":"blank-first.txt"})", true, "\nsecond"},
        {"a byte-order mark is not shown", R"({"path":"bom.txt"})", true, "hello"},
        {"a first line over the limit", R"({"path":"long-first.txt"})", true,
         QString(20000, 'x') + "\n[truncated at 20000 characters: lines 1-1 of 2 shown; call read_file with offset 2 to continue]"},
        {"a folder is no file", R"({"path":"."})", false, "File not found: " + ws},
        {"a missing file", R"({"path":"nope.txt"})", false, "File not found: " + ws + "/nope.txt"},
        {"a binary file", R"({"path":"binary.bin"})", false, ws + "/binary.bin looks like a binary file; only text files can be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolOutcome outcome = call("read_file", Json::parse(c.arguments));
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.text, c.text);
    }

    // 2000 lines fill 19999 characters; the next line does not fit.
    const ToolOutcome cut = call("read_file", {{"path", "many.txt"}});
    EXPECT_TRUE(cut.text.endsWith("\n[truncated at 20000 characters: lines 1-2000 of 3000 shown; call read_file with offset 2001 to continue]"));
    EXPECT_EQ(cut.text.indexOf("\n[truncated"), 19999);
    const ToolOutcome next = call("read_file", {{"path", "many.txt"}, {"offset", 2001}});
    EXPECT_TRUE(next.text.endsWith("\n[lines 2001-3000 of 3000]"));
}

TEST_F(LocalFilesServerTest, ReadFileNeverCutsBetweenTheHalvesOfAPair)
{
    const QByteArray emoji("\xF0\x9F\x98\x80"); // two UTF-16 code units
    put(ws + "/pair-at-cut.txt", QByteArray(19999, 'x') + emoji + "tail\n");
    put(ws + "/pair-fits.txt", QByteArray(19998, 'x') + emoji + "tail\n");
    const QString note = "\n[truncated at 20000 characters: lines 1-1 of 1 shown; call read_file with offset 2 to continue]";
    struct Case { const char *why; const char *path; QString shown; };
    const Case cases[] = {
        {"the pair would straddle the cut: it goes", "pair-at-cut.txt", QString(19999, 'x')},
        {"the pair ends at the cut: it stays", "pair-fits.txt", QString(19998, 'x') + QString::fromUtf8(emoji)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolOutcome outcome = call("read_file", {{"path", c.path}});
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.text, c.shown + note);
    }
}

TEST_F(LocalFilesServerTest, WriteFileKeepsALeadingByteOrderMark)
{
    const ToolOutcome written = call("write_file", Json::parse("{\"path\":\"bom.txt\",\"content\":\"\\ufeffhi\"}"));
    EXPECT_EQ(written.text, "Created " + ws + "/bom.txt (3 characters).");
    EXPECT_EQ(contentOf(ws + "/bom.txt"), "\xEF\xBB\xBFhi");
}

TEST_F(LocalFilesServerTest, ListDirShowsFoldersAndLinksFirstAndAtMost1000Entries)
{
    put(ws + "/b.txt", "12345");
    put(ws + "/A.txt", "");
    ASSERT_TRUE(QDir().mkpath(ws + "/zeta"));
    ASSERT_TRUE(QDir().mkpath(ws + "/Alpha"));
    link(outside, ws + "/out-link");
    link(ws + "/missing", ws + "/dangling");
    ASSERT_EQ(::mkfifo(QFile::encodeName(ws + "/pipe").constData(), 0600), 0);
    EXPECT_EQ(call("list_dir", {{"path", json::str(ws)}}).text,
              ws + "\nAlpha/\ndangling [link]\nout-link [link]\nzeta/\nA.txt  (0 bytes)\nb.txt  (5 bytes)");

    ASSERT_TRUE(QDir().mkpath(ws + "/empty"));
    EXPECT_EQ(call("list_dir", {{"path", "empty"}}).text, ws + "/empty\n(empty)");
    const ToolOutcome missing = call("list_dir", {{"path", "b.txt"}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "Folder not found: " + ws + "/b.txt");

    ASSERT_TRUE(QDir().mkpath(ws + "/big/sub"));
    for (int i = 0; i < 1202; ++i)
        put(ws + QStringLiteral("/big/f%1.txt").arg(i, 4, 10, QChar('0')), "");
    const QStringList lines = call("list_dir", {{"path", "big"}}).text.split('\n');
    ASSERT_EQ(lines.size(), 1 + 1000 + 1);
    EXPECT_EQ(lines[1], "sub/");
    EXPECT_EQ(lines[1000], "f0998.txt  (0 bytes)");
    EXPECT_EQ(lines[1001], "[203 more entries not shown]");
}

TEST_F(LocalFilesServerTest, SearchFindsLinesAndHonoursGlobsAndSkippedFolders)
{
    put(ws + "/top.md", "Needle at the top\n");
    put(ws + "/src/a.ts", "  const needle = 1;  \nnothing\r\nNEEDLE again\n");
    put(ws + "/src/deep/b.ts", "needle deep\n");
    put(ws + "/src/deep/c.js", "needle js\n");
    put(ws + "/Build/x.ts", "needle in build\n");
    put(ws + "/NODE_MODULES/x.ts", "needle in modules\n");
    put(ws + "/.git/x.ts", "needle in git\n");
    put(ws + "/bin.dat", QByteArray("needle\0", 7));
    put(ws + "/big.txt", QByteArray(1048577, 'n') + "needle");
    put(ws + "/exact.txt", QByteArray(1048576 - 7, ' ') + "needle\n");
    put(ws + "/umlaut.txt", QStringLiteral("Gr\u00dc\u00dfe NEEDLE\n").toUtf8());
    link(outside, ws + "/out-link");
    put(outside + "/secret.txt", "needle outside\n");
    // The characters beside "A" and "Z" in ASCII are not letters and keep their case.
    put(ws + "/punctuation.txt", "1234567X[Y@Z`ab\n");

    struct Case {
        const char *why;
        Json arguments;
        QStringList expected;
    };
    const Case cases[] = {
        {"every match in name order, depth first, trimmed", {{"query", "needle"}},
         {ws + "/exact.txt:1: needle", ws + "/src/a.ts:1: const needle = 1;", ws + "/src/a.ts:3: NEEDLE again",
          ws + "/src/deep/b.ts:1: needle deep", ws + "/src/deep/c.js:1: needle js", ws + "/top.md:1: Needle at the top",
          ws + QStringLiteral("/umlaut.txt:1: Gr\u00dc\u00dfe NEEDLE")}},
        {"a glob without a folder matches names at any depth", {{"query", "needle"}, {"glob", "*.TS"}},
         {ws + "/src/a.ts:1: const needle = 1;", ws + "/src/a.ts:3: NEEDLE again", ws + "/src/deep/b.ts:1: needle deep"}},
        {"a glob with a folder matches the path below the root", {{"query", "needle"}, {"glob", "src/*"}},
         {ws + "/src/a.ts:1: const needle = 1;", ws + "/src/a.ts:3: NEEDLE again"}},
        {"two stars and a slash match at the top too", {{"query", "needle"}, {"glob", "**/*.md"}}, {ws + "/top.md:1: Needle at the top"}},
        {"a glob is relative to the searched path", {{"query", "needle"}, {"path", "src"}, {"glob", "deep/*.js"}},
         {ws + "/src/deep/c.js:1: needle js"}},
        {"a file as the searched path", {{"query", "again"}, {"path", "src/a.ts"}}, {ws + "/src/a.ts:3: NEEDLE again"}},
        {"a glob that is not a text is ignored", {{"query", "deep"}, {"glob", 5}}, {ws + "/src/deep/b.ts:1: needle deep"}},
        {"non-ASCII text is lower-cased too", {{"query", QStringLiteral("gr\u00fc\u00dfe").toStdString()}},
         {ws + QStringLiteral("/umlaut.txt:1: Gr\u00dc\u00dfe NEEDLE")}},
        {"no match", {{"query", "absent"}}, {"No matches."}},
        {"brackets are not letters", {{"query", "x{y"}}, {"No matches."}},
        {"nor is the at sign", {{"query", "y`"}}, {"No matches."}},
        {"upper case in plain ASCII", {{"query", "X[y@z`AB"}}, {ws + "/punctuation.txt:1: 1234567X[Y@Z`ab"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolOutcome outcome = call("search_files", c.arguments);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.text.split('\n'), c.expected);
    }
    const ToolOutcome gone = call("search_files", {{"query", "x"}, {"path", "nothing-here"}});
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.text, "Not found: " + ws + "/nothing-here");
}

TEST_F(LocalFilesServerTest, SearchStopsAtTheMatchLimitAndCutsLongLines)
{
    QByteArray lines;
    for (int i = 0; i < 150; ++i)
        lines += "match " + QByteArray::number(i) + "\n";
    put(ws + "/a.txt", lines);
    put(ws + "/b.txt", lines);
    put(ws + "/c.txt", "match never reached\n");
    put(ws + "/long.txt", "match " + QByteArray(400, 'y') + "\n");

    const QStringList results = call("search_files", {{"query", "MATCH"}}).text.split('\n');
    ASSERT_EQ(results.size(), 201);
    EXPECT_EQ(results[199], ws + "/b.txt:50: match 49");
    EXPECT_EQ(results[200], "[stopped at 200 matches]");

    const QString cut = call("search_files", {{"query", "match"}, {"path", "long.txt"}}).text;
    EXPECT_EQ(cut, ws + "/long.txt:1: match " + QString(294, 'y') + QStringLiteral("\u2026"));
}

TEST_F(LocalFilesServerTest, WritesAndEditsChangeOnlyWhatTheySay)
{
    EXPECT_EQ(call("write_file", {{"path", "new/deep/f.txt"}, {"content", "hello\nworld\n"}}).text,
              "Created " + ws + "/new/deep/f.txt (12 characters).");
    EXPECT_EQ(contentOf(ws + "/new/deep/f.txt"), "hello\nworld\n");
    EXPECT_EQ(call("write_file", {{"path", "new/deep/f.txt"}, {"content", QStringLiteral("gr\u00fc\u00df").toStdString()}}).text,
              "Replaced " + ws + "/new/deep/f.txt (4 characters).");
    EXPECT_EQ(contentOf(ws + "/new/deep/f.txt"), QStringLiteral("gr\u00fc\u00df").toUtf8());
    const ToolOutcome folder = call("write_file", {{"path", "new"}, {"content", ""}});
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.text, ws + "/new is a folder.");
    put(ws + "/plain", "x");
    EXPECT_FALSE(call("write_file", {{"path", "plain/f.txt"}, {"content", "x"}}).ok);

    // Repeated edits each build on the last.
    put(ws + "/code.txt", "a = 1\nb = 2\nc = 3\n");
    EXPECT_EQ(call("edit_file", {{"path", "code.txt"}, {"old_text", "b = 2"}, {"new_text", "b = 20"}}).text,
              "Edited " + ws + "/code.txt.");
    EXPECT_TRUE(call("edit_file", {{"path", "code.txt"}, {"old_text", "c = 3\n"}, {"new_text", ""}}).ok);
    EXPECT_TRUE(call("edit_file", {{"path", "code.txt"}, {"old_text", "a = 1\nb = 20\n"}, {"new_text", "ab\n"}}).ok);
    EXPECT_EQ(contentOf(ws + "/code.txt"), "ab\n");

    put(ws + "/twice.txt", "x\nx\n");
    const ToolOutcome twice = call("edit_file", {{"path", "twice.txt"}, {"old_text", "x"}, {"new_text", "y"}});
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.text, "old_text occurs 2 times in the file; it must occur exactly once. Include more surrounding "
                          "lines to make it unique. (" + ws + "/twice.txt)");
    EXPECT_EQ(contentOf(ws + "/twice.txt"), "x\nx\n");

    put(ws + "/bom.txt", "\xEF\xBB\xBFline one\r\nline two\r\n");
    EXPECT_TRUE(call("edit_file", {{"path", "bom.txt"}, {"old_text", "one\nline"}, {"new_text", "1\nline"}}).ok);
    EXPECT_EQ(contentOf(ws + "/bom.txt"), "\xEF\xBB\xBFline 1\r\nline two\r\n");

    put(ws + "/latin1.txt", "caf\xE9\n");
    const ToolOutcome invalid = call("edit_file", {{"path", "latin1.txt"}, {"old_text", "caf"}, {"new_text", "x"}});
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.text, "The file is not valid UTF-8 text (" + ws + "/latin1.txt)");
    EXPECT_EQ(contentOf(ws + "/latin1.txt"), "caf\xE9\n");

    put(ws + "/binary.bin", QByteArray("a\0b", 3));
    EXPECT_EQ(call("edit_file", {{"path", "binary.bin"}, {"old_text", "a"}, {"new_text", "b"}}).text,
              ws + "/binary.bin looks like a binary file; it cannot be edited.");
    EXPECT_EQ(call("edit_file", {{"path", "nope.txt"}, {"old_text", "a"}, {"new_text", "b"}}).text,
              "File not found: " + ws + "/nope.txt");
    EXPECT_EQ(QDir(ws).entryList(QStringList {".lumaroq-*"}, QDir::Hidden | QDir::Files), QStringList {});
}

TEST_F(LocalFilesServerTest, EveryToolRefusesEveryWayOut)
{
    link(outside, ws + "/escape");
    link(outside + "/secret.txt", ws + "/secret-link.txt");
    link(ws + "/hop2", ws + "/hop1");
    link(outside, ws + "/hop2");
    link(ws + "/nowhere", ws + "/dangling");
    ASSERT_TRUE(QDir().mkpath(base + "/ws2"));
    const QStringList attempts {"../outside/secret.txt", outside + "/secret.txt", base + "/ws2/secret.txt",
                                "escape/secret.txt", "secret-link.txt", "hop1/secret.txt", "dangling",
                                "escape/new/file.txt"};
    const char *pathTools[] = {"list_dir", "read_file", "search_files", "write_file", "edit_file"};
    for (const QString &attempt : attempts) {
        for (const char *tool : pathTools) {
            SCOPED_TRACE(attempt.toStdString() + " with " + tool);
            const ToolOutcome outcome = call(tool, {{"path", attempt.toStdString()},
                                                    {"query", "secret"},
                                                    {"content", "overwritten"},
                                                    {"old_text", "secret"},
                                                    {"new_text", "overwritten"}});
            EXPECT_FALSE(outcome.ok);
            EXPECT_FALSE(outcome.text.contains("secret\n")) << outcome.text.toStdString();
        }
        SCOPED_TRACE(attempt.toStdString() + " as cwd");
        EXPECT_FALSE(call("run_command", {{"command", "echo ran > ran.txt"}, {"cwd", attempt.toStdString()}}).ok);
    }
    EXPECT_EQ(contentOf(outside + "/secret.txt"), "secret");
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"secret.txt"});

    // A workspace search never follows a link out.
    put(ws + "/inside.txt", "no match here\n");
    EXPECT_EQ(call("search_files", {{"query", "secret"}}).text, "No matches.");
}

TEST_F(LocalFilesServerTest, ListWorkspacesNamesTheUsableFolders)
{
    EXPECT_EQ(call("list_workspaces").text, ws);
    const ToolOutcome none = test::await(server.call("list_workspaces", Json::object(), {base + "/gone"}));
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.text, "No workspace folder is available on this PC.");
    EXPECT_EQ(test::await(server.call("search_files", {{"query", "x"}}, {})).text,
              "No workspace folder is available on this PC.");
}

TEST_F(LocalFilesServerTest, RunCommandWordsTheOutcome)
{
    ASSERT_TRUE(QDir().mkpath(ws + "/sub"));
    struct Case {
        const char *why;
        Json arguments;
        bool ok;
        QString text;
    };
    const Case cases[] = {
        {"success", {{"command", "pwd"}, {"cwd", "sub"}}, true, "Exit code: 0\n" + ws + "/sub\n"},
        {"a failing command", {{"command", "echo bad >&2; exit 3"}, {"cwd", "."}}, false, "Exit code: 3\nbad\n"},
        {"no output", {{"command", "true"}, {"cwd", json::str(ws)}}, true, "Exit code: 0\n(no output)"},
        {"a cwd that is no folder", {{"command", "true"}, {"cwd", "nope"}}, false, "cwd is not an existing folder: " + ws + "/nope"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolOutcome outcome = call("run_command", c.arguments);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.text, c.text);
    }
}

TEST_F(LocalFilesServerTest, AnOverrunningCommandLeavesNoProcessBehind)
{
    LocalFilesServer quick(CommandRunner::Settings {.timeLimit = 1s});
    const ToolOutcome outcome = test::await(quick.call(
        "run_command", {{"command", "echo $$ > shell.pid; (sleep 60; echo late) & echo $! > child.pid; sleep 60"}, {"cwd", "."}},
        {ws}));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, "Stopped after 120 seconds (the process tree was killed).\n(no output)");
    for (const char *file : {"shell.pid", "child.pid"}) {
        const qint64 pid = contentOf(ws + "/" + file).trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(test::spinUntil([&] { return !test::processAlive(pid); }, 20s)) << file;
    }
}

TEST_F(LocalFilesServerTest, StopEndsRunningCommandsAndRefusesNewOnesUntilStart)
{
    auto running = server.call("run_command", {{"command", "sleep 60"}, {"cwd", "."}}, {ws});
    ASSERT_TRUE(test::spinUntil([&] { return server.runner().runningCount() == 1; }));
    server.stop();
    EXPECT_EQ(test::await(std::move(running)).text, "Exit code: 137\n(no output)");
    const ToolOutcome refused = call("run_command", {{"command", "echo ran > ran.txt"}, {"cwd", "."}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Local files error: The command was not started: the bridge has stopped.");
    EXPECT_FALSE(QFile::exists(ws + "/ran.txt"));
    EXPECT_TRUE(call("list_workspaces").ok) << "only commands stop";

    server.start();
    EXPECT_TRUE(call("run_command", {{"command", "true"}, {"cwd", "."}}).ok);
}

TEST_F(LocalFilesServerTest, ACommandPreparedAcrossTheStopStartsNoProcess)
{
    // Every worker thread is kept busy, so the command's preparation waits until the stop is over.
    // The workers share the gate: they may still be leaving it when a failed test has ended.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    const auto gate = std::make_shared<QSemaphore>();
    const auto busy = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < workers; ++i) {
        pool->start([gate, busy] {
            ++*busy;
            gate->acquire();
        });
    }
    // Also when the test ends early: the pool waits for its work when the program ends.
    auto opening = qScopeGuard([gate, workers] { gate->release(workers); });
    ASSERT_TRUE(test::spinUntil([&] { return *busy == workers; }));

    auto preparing = server.call("run_command", {{"command", "echo ran > ran.txt"}, {"cwd", "."}}, {ws});
    server.stop();
    opening.dismiss();
    gate->release(workers);
    const ToolOutcome outcome = test::await(std::move(preparing));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, "Local files error: The command was not started: the bridge has stopped.");
    EXPECT_FALSE(QFile::exists(ws + "/ran.txt"));
    EXPECT_TRUE(server.runner().settled());
}
