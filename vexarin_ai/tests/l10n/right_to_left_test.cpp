// The views in an Arabic window: texts from the service keep their own direction, numbers stay before their
// units, an answer lays out in its own direction, and what belongs together stands together.
#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/message/receipt_line.h"
#include "vexarin_ai/features/chat/message/task_steps_view.h"
#include "vexarin_ai/features/chat/message/working_line.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/l10n/ui_language.h"
#include "vexarin_ai/tests/support/answer_test_support.h"
#include "vexarin_ai/tests/l10n/painted_text.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

using std::chrono::seconds;

// The program's start-up with Arabic preferred: Arabic texts and a right-to-left window, English again after.
struct ArabicWindow {
    ArabicWindow() { UiLanguage::apply(QLocale(QLocale::Arabic), *QCoreApplication::instance()); }
    ~ArabicWindow() { UiLanguage::apply(QLocale(QLocale::English), *QCoreApplication::instance()); }
};

QRectF placeIn(const QWidget &root, const QWidget &child)
{
    return QRectF(QRect(child.mapTo(&root, QPoint()), child.size()));
}

void settle(QWidget &widget, int width)
{
    widget.resize(width, widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height());
    widget.show();
    QApplication::processEvents();
    if (widget.hasHeightForWidth())
        widget.resize(width, widget.heightForWidth(width));
    QApplication::processEvents();
}

} // namespace

TEST(WorkingLineRightToLeftTest, TimesReadNumberThenUnit)
{
    ArabicWindow arabic;
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    TaskViewContext context;
    context.strings = AppStrings(QStringLiteral("ar"));
    const Task task = Task::fromJson(Json::parse(R"({"id":"t1","status":"succeeded","steps":[
        {"n":1,"type":"tool","tool":"read_file","server":"files","status":"ok","ms":640}]})"));

    WorkingLine line(std::nullopt, seconds(2), task, context);
    auto *toggle = line.findChild<QAbstractButton *>(QStringLiteral("working-toggle"));
    ASSERT_TRUE(toggle);
    toggle->click();
    settle(line, 480);
    const Painted painted = paintedBy(line);
    const QString time = painted.seenIn(placeIn(line, *toggle));
    EXPECT_TRUE(time.contains(QStringLiteral("2 s"))) << time.toStdString();
    EXPECT_FALSE(time.contains(QStringLiteral("s 2"))) << time.toStdString();
    auto *steps = line.findChild<QWidget *>(QStringLiteral("working-steps"));
    ASSERT_TRUE(steps && steps->isVisible());
    const QString step = painted.seenIn(placeIn(line, *steps));
    EXPECT_TRUE(step.contains(QStringLiteral("640 ms"))) << step.toStdString();
    EXPECT_TRUE(step.contains(QStringLiteral("read_file"))) << step.toStdString();

    TaskStepsView block(task, context);
    settle(block, 480);
    const QString row = paintedBy(block).seenIn(QRectF(block.rect()));
    EXPECT_TRUE(row.contains(QStringLiteral("640 ms"))) << row.toStdString();
    EXPECT_FALSE(row.contains(QStringLiteral("ms 640"))) << row.toStdString();
}

TEST(ConversationRowsRightToLeftTest, ATitleReadsInItsOwnDirectionAtTheListsStart)
{
    ArabicWindow arabic;
    ConversationRowsView rows(AppStrings(QStringLiteral("ar")), {});
    ConversationSummary command;
    command.id = QStringLiteral("c1");
    command.title = QStringLiteral("/task");
    ConversationSummary arabicTitle;
    arabicTitle.id = QStringLiteral("c2");
    arabicTitle.title = QStringLiteral("مرحبا بك");
    rows.setRows({command, arabicTitle}, {{ConversationGroup::all, 2}}, std::nullopt);
    settle(rows, 280);
    ASSERT_EQ(rows.layoutDirection(), Qt::RightToLeft);

    const Painted painted = paintedBy(rows);
    const QRectF row = QRectF(*rows.rowRect(QStringLiteral("c1")));
    EXPECT_EQ(painted.seenIn(row), QStringLiteral("/task"));
    const auto runs = painted.within(row);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_GT(runs.front().rect.left(), row.width() / 2) << "an English title still starts at the right";
    const QString other = painted.seenIn(QRectF(*rows.rowRect(QStringLiteral("c2"))));
    EXPECT_TRUE(other.contains(QStringLiteral("مرحبا"))) << other.toStdString();
}

TEST(AssistantMarkdownViewRightToLeftTest, AnAnswerLaysOutInItsOwnDirection)
{
    ArabicWindow arabic;
    struct Case { const char *why; const char *markdown; const char *item; bool bulletLeft; };
    const Case cases[] = {
        {"an English answer reads left to right, bullets on the left", "- first item\n- second item\n",
         "first item", true},
        {"an Arabic answer right to left, bullets on the right", "- البند الأول\n- البند الثاني\n", "الأول", false},
        {"code first says nothing: the prose after it decides",
         "```python\nprint(1)\n```\n\n- first item\n", "first item", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AssistantMarkdownView view(answerStyle(), {}, AnswerContext {});
        view.setText(QString::fromUtf8(c.markdown));
        settle(view, 500);
        EXPECT_EQ(view.layoutDirection(), c.bulletLeft ? Qt::LeftToRight : Qt::RightToLeft);
        const Painted painted = paintedBy(view);
        const PaintedText bullet = painted.find(QStringLiteral("\u2022"));
        const PaintedText item = painted.find(QString::fromUtf8(c.item));
        ASSERT_FALSE(bullet.text.isEmpty());
        ASSERT_FALSE(item.text.isEmpty());
        if (c.bulletLeft) {
            EXPECT_LT(bullet.rect.right(), item.rect.left());
            EXPECT_LT(bullet.rect.left(), 30) << "the list starts at the left edge";
        } else {
            EXPECT_GT(bullet.rect.left(), item.rect.right());
            EXPECT_GT(bullet.rect.right(), 470) << "the list starts at the right edge";
        }
    }
}

TEST(AssistantMarkdownViewRightToLeftTest, NumbersAndQuotesFollowTheAnswer)
{
    ArabicWindow arabic;
    AssistantMarkdownView english(answerStyle(), {}, AnswerContext {});
    english.setText(QStringLiteral("1. first\n2. second\n"));
    settle(english, 500);
    auto *number = english.findChild<QWidget *>(QStringLiteral("list-number-0-0"));
    ASSERT_TRUE(number);
    EXPECT_EQ(paintedBy(english).seenIn(placeIn(english, *number)), QStringLiteral("1."));

    AssistantMarkdownView quote(answerStyle(), {}, AnswerContext {});
    quote.setText(QStringLiteral("> ملاحظة مقتبسة\n"));
    settle(quote, 500);
    const PaintedText text = paintedBy(quote).find(QStringLiteral("ملاحظة"));
    ASSERT_FALSE(text.text.isEmpty());
    EXPECT_LT(text.rect.right(), 500 - 12) << "the quote's bar and its room stand on the right";
}

TEST(BalanceCardRightToLeftTest, TheAmountStandsUnderItsHeading)
{
    ArabicWindow arabic;
    BalanceCard card(Balance {.reservedEur = 0.5, .availableEur = -1.5});
    settle(card, 320);
    const Painted painted = paintedBy(card);
    const PaintedText heading = painted.find(AppStrings(QStringLiteral("ar")).balance());
    const PaintedText amount = painted.find(QStringLiteral("1.50"));
    ASSERT_FALSE(heading.text.isEmpty());
    ASSERT_FALSE(amount.text.isEmpty());
    EXPECT_NEAR(amount.rect.right(), heading.rect.right(), 2) << "both at the card's right side";
    const QString available = painted.seenIn(placeIn(card, *card.findChild<QLabel *>(QStringLiteral("balance-available"))));
    EXPECT_EQ(available, QStringLiteral("-€1.50")) << "the sign stays in front of the amount";
}

TEST(CodeBlockRightToLeftTest, TheCopyLabelStandsBesideItsIcon)
{
    ArabicWindow arabic;
    const AppTheme theme = AppTheme::of(false);
    HouseStyle style(theme);
    AnswerContext context;
    context.strings = AppStrings(QStringLiteral("ar"));
    CodeBlock block(QStringLiteral("x = 1"), QStringLiteral("python"), answerStyle(), context);
    auto *copy = block.findChild<QPushButton *>(QStringLiteral("copy-code"));
    ASSERT_TRUE(copy);
    copy->setStyle(&style);
    settle(block, 480);
    ASSERT_EQ(copy->layoutDirection(), Qt::RightToLeft);
    copy->resize(copy->width() + 60, copy->height()); // room to drift apart in

    const Painted painted = paintedBy(*copy);
    ASSERT_EQ(painted.pictures.size(), 1);
    const QRectF icon = painted.pictures.front();
    const PaintedText label = painted.find(context.strings.copy());
    ASSERT_FALSE(label.text.isEmpty());
    EXPECT_GE(icon.left(), label.rect.right() - 1) << "the icon on the reading side, the right";
    EXPECT_LT(icon.left() - label.rect.right(), 10) << "and beside the label";
    EXPECT_NEAR(label.rect.left() - copy->rect().left(), copy->rect().right() - icon.right(), 4) << "centred together";
}

namespace {

// Laid out as the receipt's label lays it out, in the language's direction: where the glyph of the character at the
// index stands, from the left.
qreal glyphX(const QString &text, Qt::LayoutDirection direction, qsizetype index)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(int(index), 1);
    if (runs.isEmpty() || runs.first().positions().isEmpty())
        return -1;
    return runs.first().positions().first().x();
}

} // namespace

TEST(ReceiptLineRightToLeftTest, ThePriceArrowPointsFromTheApiPriceToWhatYouPay)
{
    const Receipt receipt = Receipt::fromJson(Json::parse(R"({"steps":1,"amount_eur":0.2,"api_price_eur":0.4})"));
    for (const QString &code : AppStrings::languageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const AppStrings strings(code);
        const QString text = receiptPrice(strings, receipt);
        const QString api = formatEur(strings, 0.4);
        const QString paid = formatEur(strings, 0.2);
        const qsizetype apiAt = text.indexOf(api);
        const qsizetype paidAt = text.indexOf(paid);
        qsizetype arrowAt = text.indexOf(QChar(0x2192));
        const bool right = arrowAt >= 0;
        if (!right)
            arrowAt = text.indexOf(QChar(0x2190));
        ASSERT_TRUE(apiAt >= 0 && paidAt >= 0 && arrowAt >= 0) << text.toStdString();
        const qreal apiX = glyphX(text, strings.direction(), apiAt);
        const qreal paidX = glyphX(text, strings.direction(), paidAt);
        const qreal arrowX = glyphX(text, strings.direction(), arrowAt);
        if (right)
            EXPECT_TRUE(apiX < arrowX && arrowX < paidX) << "→ from the API price on its left: " << text.toStdString();
        else
            EXPECT_TRUE(paidX < arrowX && arrowX < apiX) << "← from the API price on its right: " << text.toStdString();
    }
}

} // namespace lumaroq::test
