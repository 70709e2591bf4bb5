#include "vexarin_ai/features/chat/approvals/local_files_approval_details.h"
#include "vexarin_ai/features/chat/approvals/diff_view.h"

#include "testing/async_test.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <utility>

namespace lumaroq::test {

namespace {

struct LocalFilesApprovalDetailsTest : ::testing::Test {
    QTemporaryDir root;
    QString workspace;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        workspace = QDir(root.path()).canonicalPath();
        write("one\n");
    }

    void write(const QByteArray &bytes)
    {
        QFile f(workspace + "/notes.md");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    Json writeArguments(const char *content) const
    {
        return {{"path", (workspace + "/notes.md").toStdString()}, {"content", content}};
    }
};

// Keeps the global thread pool's work waiting until released: one task of the test's own holds the pool's only
// thread, so that what the code under test hands to the pool cannot finish before the test has looked.
class HeldThreadPool {
public:
    HeldThreadPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        pool->start([this] { m_gate.acquire(); });
    }
    ~HeldThreadPool()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_saved);
    }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate.release();
    }

private:
    const int m_saved = QThreadPool::globalInstance()->maxThreadCount();
    QSemaphore m_gate;
    bool m_released = false;
};

QString diffOf(const QWidget &w)
{
    auto *diff = w.findChild<DiffView *>("local-diff");
    return diff ? diff->toPlainText() : QString();
}

} // namespace

TEST_F(LocalFilesApprovalDetailsTest, ComputesAgainOnlyForOtherInputsAndFollowsTheFile)
{
    // The file is read on the thread pool, which a quick pool thread beside a slow main thread can finish before
    // the details are even made: held, it cannot.
    HeldThreadPool pool;
    LocalFilesApprovalDetails details("write_file", writeArguments("two\n"), {workspace});
    QSignalSpy shown(&details, &LocalFilesApprovalDetails::previewShown);
    EXPECT_TRUE(details.findChild<QWidget *>("local-progress")) << "a progress indicator until the first preview";
    pool.release();
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(diffOf(details), "@@ -1,1 +1,1 @@\n-one\n+two");
    EXPECT_EQ(details.computations(), 1);

    struct Case { const char *why; Json arguments; QStringList folders; bool fresh; int computations; };
    const Case cases[] = {
        {"a rebuild with the same approval", writeArguments("two\n"), {workspace}, false, 1},
        {"the same folders written anew", writeArguments("two\n"), {QString(workspace)}, false, 1},
        {"object arguments of a newly received approval", writeArguments("two\n"), {workspace}, true, 2},
        {"the same text arguments again", Json("same"), {workspace}, true, 3},
        {"the same text arguments once more", Json("same"), {workspace}, true, 3},
        {"another folder list", Json("same"), {workspace, "/tmp"}, false, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        details.update("write_file", c.arguments, c.folders, c.fresh);
        EXPECT_EQ(details.computations(), c.computations);
        ASSERT_TRUE(spinUntil([&] { return details.findChild<QWidget *>("local-progress") == nullptr; }))
            << "the previous preview stays while the next is computed";
    }

    details.update("write_file", writeArguments("two\n"), {workspace}, true);
    write("two\n");
    details.update("write_file", writeArguments("two\n"), {workspace}, true);
    ASSERT_TRUE(spinUntil([&] { return details.findChild<QLabel *>("local-no-changes") != nullptr; }))
        << "only the latest computation is shown, and it reads the file afresh";
}

TEST_F(LocalFilesApprovalDetailsTest, NotesAndDiffLinesHaveTheirColours)
{
    LocalFilesApprovalDetails details("edit_file",
                                      {{"path", (workspace + "/gone.md").toStdString()}, {"old_text", "a"}, {"new_text", "b"}},
                                      {workspace});
    ASSERT_TRUE(spinUntil([&] { return details.preview().has_value(); }));
    auto *note = details.findChild<QLabel *>("local-note");
    ASSERT_TRUE(note);
    const AppTheme theme = HouseStyle::themeOf(&details);
    EXPECT_EQ(note->text(), "The file does not exist. The edit will fail.");
    EXPECT_EQ(note->palette().color(QPalette::WindowText), theme.colors.error);
    EXPECT_FALSE(details.findChild<QWidget *>("local-new-file"));

    auto *diff = details.findChild<DiffView *>("local-diff");
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->foregroundOf(DiffKind::added), theme.colors.primary);
    EXPECT_EQ(diff->foregroundOf(DiffKind::removed), theme.colors.error);
    EXPECT_EQ(diff->foregroundOf(DiffKind::cut), theme.colors.onSurfaceVariant);
    EXPECT_EQ(diff->backgroundOf(DiffKind::context).alpha(), 0);
    EXPECT_NEAR(diff->backgroundOf(DiffKind::added).alphaF(), 0.10, 0.01);

    LocalFilesApprovalDetails created("write_file", writeArguments("x\n"), {});
    ASSERT_TRUE(spinUntil([&] { return created.preview().has_value(); }));
    EXPECT_EQ(created.findChild<QLabel *>("local-note")->palette().color(QPalette::WindowText),
              theme.colors.onSurfaceVariant);

    LocalFilesApprovalDetails fresh("write_file", {{"path", (workspace + "/new.md").toStdString()}, {"content", "x\n"}},
                                    {workspace});
    ASSERT_TRUE(spinUntil([&] { return fresh.preview().has_value(); }));
    EXPECT_TRUE(fresh.findChild<QLabel *>("local-new-file"));
    EXPECT_FALSE(fresh.findChild<QLabel *>("local-note"));
}

} // namespace lumaroq::test
