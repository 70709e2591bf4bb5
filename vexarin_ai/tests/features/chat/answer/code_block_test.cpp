#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/copied_state.h"
#include "vexarin_ai/features/chat/answer/open_preview.h"

#include "vexarin_ai/tests/support/answer_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumaroq {
namespace {

using test::answerStyle;
using test::waitUntil;

QString lines(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l.append(QStringLiteral("line %1").arg(i));
    return l.join(QLatin1Char('\n'));
}

TEST(CodeBlockTest, FoldsAboveTwentyFourLines)
{
    const AnswerContext context;
    CodeBlock exact(lines(24), QStringLiteral("text"), answerStyle(), context);
    EXPECT_TRUE(exact.findChild<QPushButton *>(QStringLiteral("unfold-code"))->isHidden());
    EXPECT_EQ(exact.shownText(), lines(24));

    CodeBlock longer(lines(25), QStringLiteral("text"), answerStyle(), context);
    auto *fold = longer.findChild<QPushButton *>(QStringLiteral("unfold-code"));
    ASSERT_TRUE(fold);
    EXPECT_FALSE(fold->isHidden());
    EXPECT_EQ(fold->text(), QStringLiteral("Show all 25 lines"));
    EXPECT_EQ(longer.shownText(), lines(24));
    fold->click();
    EXPECT_EQ(longer.shownText(), lines(25));
    EXPECT_EQ(fold->text(), QStringLiteral("Show fewer lines"));
    fold->click();
    EXPECT_EQ(longer.shownText(), lines(24));
}

TEST(CodeBlockTest, HeaderLabelAndHighlighting)
{
    const AnswerContext context;
    CodeBlock block(QStringLiteral("def f(x):\n    return x"), QStringLiteral("Python"), answerStyle(true), context);
    EXPECT_EQ(block.findChild<QLabel *>(QStringLiteral("code-language"))->text(), QStringLiteral("Python"));
    // Without a side panel there is no open-in-panel button; Python has no preview.
    EXPECT_FALSE(block.findChild<QToolButton *>(QStringLiteral("open-in-panel")));
    EXPECT_TRUE(block.findChild<QPushButton *>(QStringLiteral("preview-code"))->isHidden());
    EXPECT_TRUE(waitUntil([&] { return block.highlighted(); }));

    CodeBlock plain(QStringLiteral("x"), std::nullopt, answerStyle(), context);
    EXPECT_TRUE(plain.findChild<QLabel *>(QStringLiteral("code-language"))->isHidden());
    EXPECT_TRUE(plain.highlighted()); // no language: plain at once

    auto *wrap = block.findChild<QToolButton *>(QStringLiteral("wrap-code"));
    EXPECT_FALSE(block.wrap());
    wrap->click();
    EXPECT_TRUE(block.wrap());
    EXPECT_TRUE(wrap->isChecked());
}

// The copied states' timers on a clock that only the test moves.
class ManualCopiedClock {
public:
    ManualCopiedClock()
    {
        CopiedState::makeTimer = [this] { return std::unique_ptr<CopiedState::Timer>(std::make_unique<Timer>(*this)); };
    }
    ~ManualCopiedClock() { CopiedState::makeTimer = m_saved; }

    // Moves the clock on, calling back the timers whose wait has passed.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        for (Timer *timer : std::vector<Timer *>(m_timers)) {
            if (timer->expired && timer->due <= m_now)
                std::exchange(timer->expired, {})();
        }
    }

private:
    struct Timer : CopiedState::Timer {
        explicit Timer(ManualCopiedClock &clock) : clock(clock) { clock.m_timers.push_back(this); }
        ~Timer() override { std::erase(clock.m_timers, this); }
        void start(std::chrono::milliseconds wait, std::function<void()> done) override
        {
            due = clock.m_now + wait;
            expired = std::move(done);
        }
        ManualCopiedClock &clock;
        std::chrono::milliseconds due {0};
        std::function<void()> expired;
    };

    decltype(CopiedState::makeTimer) m_saved = CopiedState::makeTimer;
    std::chrono::milliseconds m_now {0};
    std::vector<Timer *> m_timers;
};

TEST(CodeBlockTest, CopyKeepsItsStateTwoSecondsAfterTheLastPress)
{
    using namespace std::chrono_literals;
    ManualCopiedClock clock;
    const AnswerContext context;
    CodeBlock block(lines(30), QStringLiteral("text"), answerStyle(), context);
    auto *copy = block.findChild<QPushButton *>(QStringLiteral("copy-code"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    copy->click();
    // The whole code, not only the folded lines.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines(30));
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    clock.advance(1200ms);
    copy->click();
    clock.advance(1300ms); // 2.5 s after the first press
    EXPECT_TRUE(block.copied());
    clock.advance(699ms);
    EXPECT_TRUE(block.copied()) << "1999 ms after the second press";
    clock.advance(1ms);
    EXPECT_FALSE(block.copied()) << "two seconds after the second press";
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
}

TEST(CodeBlockTest, AFailedClipboardWriteLeavesCopiedUnset)
{
    const auto saved = writeCodeToClipboard;
    writeCodeToClipboard = [](const QString &) { return false; };
    const AnswerContext context;
    CodeBlock block(QStringLiteral("x"), std::nullopt, answerStyle(), context);
    block.findChild<QPushButton *>(QStringLiteral("copy-code"))->click();
    EXPECT_FALSE(block.copied());
    writeCodeToClipboard = saved;
}

TEST(CodeBlockTest, PreviewGoesToThePanelWhenThereIsOne)
{
    const auto saved = openPreview;
    QStringList pages;
    openPreview = [&pages](QString page) -> QCoro::Task<> {
        pages.append(page);
        co_return;
    };
    const QString html = QStringLiteral("<p>hi</p>");
    {
        const AnswerContext context;
        CodeBlock block(html, QStringLiteral("html"), answerStyle(), context);
        block.findChild<QPushButton *>(QStringLiteral("preview-code"))->click();
        EXPECT_EQ(pages, QStringList{QStringLiteral("<!doctype html><meta charset=\"utf-8\">\n<p>hi</p>")});
    }
    pages.clear();
    std::vector<SidePanelRequest> opened;
    AnswerContext context;
    context.openInPanel = [&opened](const SidePanelRequest &r) { opened.push_back(r); };
    CodeBlock block(html, QStringLiteral("html"), answerStyle(), context);
    block.findChild<QPushButton *>(QStringLiteral("preview-code"))->click();
    block.findChild<QToolButton *>(QStringLiteral("open-in-panel"))->click();
    CodeBlock untitled(QStringLiteral("x"), std::nullopt, answerStyle(), context);
    untitled.findChild<QToolButton *>(QStringLiteral("open-in-panel"))->click();
    EXPECT_TRUE(pages.isEmpty());
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].preview);
    EXPECT_EQ(opened[0].code, html);
    EXPECT_EQ(opened[0].title, QStringLiteral("html"));
    EXPECT_FALSE(opened[1].preview);
    EXPECT_EQ(opened[2].title, QStringLiteral("Code"));
    openPreview = saved;
}

TEST(CodeBlockTest, AStreamedBlockGrowsInPlace)
{
    const AnswerContext context;
    CodeBlock block(QStringLiteral("int main() {"), QStringLiteral("cpp"), answerStyle(), context);
    EXPECT_TRUE(waitUntil([&] { return block.highlighted(); }));
    block.setCode(QStringLiteral("int main() {\n    return 0;"));
    EXPECT_EQ(block.shownText(), QStringLiteral("int main() {\n    return 0;"));
    EXPECT_TRUE(waitUntil([&] { return block.highlighted(); }));
}

} // namespace
} // namespace lumaroq
