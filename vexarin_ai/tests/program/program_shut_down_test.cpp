// The program ended as the application ends it, at moments across the typesetter's load and warm-up and during a
// streamed answer with a formula and code, and started again in the same process after each end. The sanitizers
// turn any end that touches a torn-down engine into a failed run.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <mutex>

namespace lumaroq::test {
namespace {

// The names of this process's threads that run a script engine.
QStringList engineThreads()
{
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name == u"highlighter" || name == u"typesetter")
            found.append(name);
    }
    return found;
}

struct ProgramShutDownTest : ProgramFixture {
    // The end the program meets when its window closes or the tray's Quit is chosen: the event loop ends and
    // what waits for the application's end runs, while the application object is still whole.
    void endProgram(const char *moment)
    {
        SCOPED_TRACE(moment);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        EXPECT_FALSE(startedProgram()) << "the program's objects went";
        // A thread that has been waited for may take a moment more to leave the process's list.
        EXPECT_TRUE(spinUntil([] { return engineThreads().isEmpty(); }, 10s))
            << "no script engine outlives the program: " << engineThreads().join(u' ').toStdString();
        ++ends;
    }

    // A start like the runner's, over a window of its own: the previous window stays (hidden), as the desktop
    // integration made over it would in a process that went on.
    void startAgain()
    {
        window->hide();
        window = new HostWindow;
        window->resize(1100, 780);
        startProgram(programHost(*window, {}, nullptr), {.site = QString::fromStdString(service.baseUrl())});
        ASSERT_TRUE(spinUntil([&] { return startedProgram() && window->isVisible(); }, 20s))
            << "the program shows its window again";
    }

    static ScriptWorker &engines() { return ScriptWorker::shared(); }

    // The stand-in's pause between an answer's pieces.
    void pace(int ms)
    {
        std::lock_guard guard(service.stateMutex());
        routes.assistant->deltaPauseMs = ms;
    }

    // Whether the answer being shown has received that text.
    bool answerShows(const QString &text) const
    {
        for (const AssistantMarkdownView *view : window->findChildren<AssistantMarkdownView *>())
            if (view->text().contains(text))
                return true;
        return false;
    }

    int ends = 0;
};

TEST_F(ProgramShutDownTest, EndsCleanlyAcrossTheTypesettersLoadAndWarmUp)
{
    endProgram("at the first frame, before the typesetter starts");

    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(spinUntil([] { return engines().typesetterStarted(); }, 30s));
    endProgram("as the typesetter starts loading its bundle");

    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(spinUntil([] { return engines().typesetterStarted(); }, 30s));
    // Some way into the load, which takes longer than this even on a fast machine; if it does not, the end
    // meets the warm-up, which is a moment worth ending at as well.
    spin(150ms);
    endProgram("while the typesetter loads");

    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_TRUE(spinUntil([] { return engines().typesetterLoaded(); }, 60s));
    endProgram("as the typesetter's warm-up runs");

    EXPECT_EQ(ends, 4);
}

// Apart from the ends across the load, since each load takes many seconds on a busy machine under the
// sanitizers: together they outlast the time a test's process is given.
TEST_F(ProgramShutDownTest, EndsCleanlyDuringStreamedAnswersWithFormulasAndCode)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    pace(40);
    ask(QStringLiteral("compound interest"));
    // The answer's display formula has come and its code is coming: the end meets the formula being typeset and
    // the code waiting for the highlighter.
    ASSERT_TRUE(spinUntil([&] { return answerShows(QStringLiteral("def balance")); }, 60s));
    endProgram("during a streamed answer with a formula and code");

    // Signed in again from the keyring: the answer's first formula asks for the typesetter while it may still load.
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ask(QStringLiteral("compound interest once more"));
    ASSERT_TRUE(spinUntil([&] { return answerShows(QStringLiteral("$n$ years")); }, 60s));
    endProgram("as a streamed answer's first formulas come");

    EXPECT_EQ(ends, 2);
}

} // namespace
} // namespace lumaroq::test
