#include "vexarin_ai/features/chat/approvals/change_preview.h"

#include "testing/async_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lumaroq::test {

namespace {

struct ChangePreviewTest : ::testing::Test {
    QTemporaryDir root;
    QString workspace;
    QString outside;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString real = QDir(root.path()).canonicalPath();
        workspace = real + "/ws";
        outside = real + "/elsewhere";
        ASSERT_TRUE(QDir().mkpath(workspace));
        ASSERT_TRUE(QDir().mkpath(outside));
        write(workspace + "/notes.md", "one\ntwo\nthree\n");
        write(workspace + "/twice.md", "same\nsame\n");
        write(outside + "/secret.md", "secret\n");
        ASSERT_EQ(::symlink(qPrintable(outside + "/secret.md"), qPrintable(workspace + "/link.md")), 0);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ChangePreview preview(const char *tool, const Json &arguments, std::optional<QStringList> folders = {})
    {
        return await(loadChangePreview(QString::fromLatin1(tool), arguments, folders.value_or(QStringList {workspace})));
    }

    static QStringList rendered(const QList<DiffLine> &lines)
    {
        QStringList out;
        for (const auto &l : lines)
            out << l.rendered();
        return out;
    }
};

} // namespace

TEST_F(ChangePreviewTest, ReadsOnlyAnObjectsTextMembers)
{
    const Json args = Json::parse(R"({"path":"a","n":3,"flag":true})");
    EXPECT_EQ(toolArgument(args, "path"), "a");
    EXPECT_EQ(toolArgument(args, "n"), "");
    EXPECT_EQ(toolArgument(args, "missing"), "");
    EXPECT_EQ(toolArgument(Json("{\"path\":\"a\"}"), "path"), "") << "a text holding JSON is not an object";
    EXPECT_EQ(toolArgument(Json(), "path"), "");
}

TEST_F(ChangePreviewTest, PredictsWhatTheLocalFilesServerWillDo)
{
    struct Case {
        const char *why;
        const char *tool;
        const char *arguments;
        std::optional<QStringList> folders;
        QString path; // "WS/" stands for the workspace
        std::optional<ChangeNote> note;
        bool newFile;
        QStringList lines;
    };
    const QStringList requestedEdit {"@@ -1,1 +1,1 @@", "-same", "+other"};
    const Case cases[] = {
        {"a new file", "write_file", R"({"path":"WS/new.md","content":"a\nb\n"})", {}, "WS/new.md", {}, true,
         {"@@ -0,0 +1,2 @@", "+a", "+b"}},
        {"a write of the same content", "write_file", R"({"path":"WS/notes.md","content":"one\ntwo\nthree\n"})", {},
         "WS/notes.md", {}, false, {}},
        {"a relative path resolves against the first folder", "write_file",
         R"({"path":"notes.md","content":"one\n2\nthree\n"})", {}, "WS/notes.md", {}, false,
         {"@@ -1,3 +1,3 @@", " one", "-two", "+2", " three"}},
        {"an edit found once", "edit_file", R"({"path":"WS/notes.md","old_text":"two","new_text":"2"})", {},
         "WS/notes.md", {}, false, {"@@ -1,3 +1,3 @@", " one", "-two", "+2", " three"}},
        {"an edit whose old text occurs twice", "edit_file", R"({"path":"WS/twice.md","old_text":"same","new_text":"other"})",
         {}, "WS/twice.md", ChangeNote::editFails, false, requestedEdit},
        {"an edit with an empty old text", "edit_file", R"({"path":"WS/notes.md","old_text":"","new_text":"x"})", {},
         "WS/notes.md", ChangeNote::editFails, false, {"@@ -0,0 +1,1 @@", "+x"}},
        {"an edit of a missing file", "edit_file", R"({"path":"WS/gone.md","old_text":"same","new_text":"other"})", {},
         "WS/gone.md", ChangeNote::missing, false, requestedEdit},
        {"a path outside the folders", "write_file", R"({"path":"../elsewhere/x.md","content":"x"})", {},
         "../elsewhere/x.md", ChangeNote::outside, false, {"@@ -0,0 +1,1 @@", "+x"}},
        {"a link that leads out", "edit_file", R"({"path":"WS/link.md","old_text":"same","new_text":"other"})", {},
         "WS/link.md", ChangeNote::outside, false, requestedEdit},
        {"no workspace folders", "edit_file", R"({"path":"WS/notes.md","old_text":"same","new_text":"other"})",
         QStringList {}, "WS/notes.md", ChangeNote::otherDevice, false, requestedEdit},
        {"arguments that are not an object", "write_file", R"("{\"path\":\"WS/notes.md\"}")", {}, "",
         ChangeNote::outside, false, {}},
        {"any other tool is an edit", "patch_file", R"({"path":"WS/notes.md","old_text":"two","new_text":"2"})", {},
         "WS/notes.md", {}, false, {"@@ -1,3 +1,3 @@", " one", "-two", "+2", " three"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QString text = QString::fromUtf8(c.arguments);
        text.replace("WS/", workspace + "/");
        const Json arguments = Json::parse(text.toStdString());
        const ChangePreview p = preview(c.tool, arguments, c.folders);
        QString expected = c.path;
        expected.replace("WS/", workspace + "/");
        EXPECT_EQ(p.path, expected);
        EXPECT_EQ(p.note, c.note);
        EXPECT_EQ(p.newFile, c.newFile);
        EXPECT_EQ(rendered(p.lines), c.lines);
    }
    EXPECT_FALSE(QFile::exists(workspace + "/new.md")) << "the preview never writes";
}

TEST_F(ChangePreviewTest, FilesThatAreNotPlainTextShowTheRequestedChange)
{
    write(workspace + "/binary.bin", QByteArray("a\0b", 3));
    write(workspace + "/latin.txt", "caf\xe9\n");
    ASSERT_EQ(::mkfifo(qPrintable(workspace + "/pipe"), 0600), 0);
    QFile big(workspace + "/big.txt");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(changePreviewMaxBytes + 1));
    big.close();
    ASSERT_TRUE(QDir().mkpath(workspace + "/folder"));
    for (const char *name : {"binary.bin", "latin.txt", "pipe", "big.txt", "folder"}) {
        SCOPED_TRACE(name);
        const Json arguments = {{"path", (workspace + "/" + name).toStdString()}, {"content", "x\n"}};
        const ChangePreview p = preview("write_file", arguments);
        EXPECT_EQ(p.note, ChangeNote::unreadable);
        EXPECT_FALSE(p.newFile);
        EXPECT_EQ(rendered(p.lines), (QStringList {"@@ -0,0 +1,1 @@", "+x"}));
    }
}

TEST_F(ChangePreviewTest, ALongDiffEndsWithTheCutLine)
{
    QString content;
    for (int i = 0; i < 450; ++i)
        content += QString::number(i) + u'\n';
    const ChangePreview p = preview("write_file", {{"path", "long.md"}, {"content", content.toStdString()}});
    ASSERT_FALSE(p.lines.isEmpty());
    EXPECT_EQ(p.lines.size(), 401);
    EXPECT_EQ(p.lines.back().kind, DiffKind::cut);
}

TEST_F(ChangePreviewTest, AByteOrderMarkIsNotPartOfTheText)
{
    write(workspace + "/bom.md", "\xEF\xBB\xBFone\n");
    const ChangePreview p = preview("edit_file", {{"path", "bom.md"}, {"old_text", "one"}, {"new_text", "two"}});
    EXPECT_FALSE(p.note);
    EXPECT_EQ(rendered(p.lines), (QStringList {"@@ -1,1 +1,1 @@", "-one", "+two"}));
}

} // namespace lumaroq::test
