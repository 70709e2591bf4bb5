#include "vexarin_ai/features/chat/page/chat_title_bar.h"
#include "vexarin_ai/features/chat/answer/source_chips.h"
#include "vexarin_ai/features/models/model_picker_list.h"
#include "vexarin_ai/tests/support/answer_test_support.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "testing/shown_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

// What a conversation title, a model's name or a source's title may hold: were it read as markup, it would draw
// a picture from the disk in bold.
const QString kMarkup = QStringLiteral("<img src=local.png><b>Plans & notes</b>");

TEST(ServiceTextTest, PlainLabelsAndTooltipsShowTheTextAsWritten)
{
    struct Case { const char *why; QString text; };
    const Case cases[] = {
        {"markup", kMarkup},
        {"an escaped character stays escaped", QStringLiteral("a &amp; b &lt;c&gt;")},
        {"an ampersand alone", QStringLiteral("Q&A")},
        {"spaces and lines", QStringLiteral("two  spaces\nnext line")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<QLabel> label(vexarinPlainLabel(c.text));
        EXPECT_EQ(test::shownText(label.get()), c.text);
        label->setText(QStringLiteral("<b>") + c.text);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a later text stays plain too";
        EXPECT_EQ(test::shownText(vexarinPlainToolTip(c.text)), c.text);
    }
    EXPECT_TRUE(vexarinPlainToolTip(QString()).isEmpty()) << "no text, no tooltip";
}

// A reader reads a tooltip as the description of a widget that has none: the tooltip's own markup must not reach it.
TEST(ServiceTextTest, AReaderReadsAPlainTooltipAsWritten)
{
    const QString texts[] = {kMarkup, QStringLiteral("a &amp; b &lt;c&gt;"), QStringLiteral("two  spaces\nnext line"),
                             QStringLiteral("Remove notes.md")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QWidget widget;
        vexarinSetPlainToolTip(&widget, text);
        EXPECT_EQ(test::shownToolTip(&widget), text);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&widget);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->text(QAccessible::Description), text);
        vexarinSetPlainToolTip(&widget, QString());
        EXPECT_TRUE(widget.toolTip().isEmpty());
        EXPECT_TRUE(iface->text(QAccessible::Description).isEmpty()) << "no text, no description";
    }
}

TEST(ServiceTextTest, TheChatTitleShowsAsWritten)
{
    QWidget window;
    auto *bar = new ChatTitleBar(nullptr, &window);
    bar->resize(900, 48);
    window.resize(900, 48);
    window.show();
    bar->setTitle(kMarkup);
    auto *label = bar->findChild<QLabel *>(QStringLiteral("chat-title"));
    ASSERT_TRUE(label);
    EXPECT_EQ(test::shownText(label), kMarkup);
    EXPECT_EQ(test::shownToolTip(label), kMarkup);
    EXPECT_EQ(test::markupShownUnder(&window, kMarkup), QStringList());
}

TEST(ServiceTextTest, ModelNamesAndSourceTitlesShowAsWritten)
{
    ModelPickerRow row(kMarkup, kMarkup, false);
    EXPECT_EQ(test::markupShownUnder(&row, kMarkup), QStringList());
    int labels = 0;
    for (const QLabel *l : row.findChildren<QLabel *>())
        labels += l->text().contains(kMarkup);
    EXPECT_EQ(labels, 2) << "the title and the subtitle";

    Source source;
    source.n = 1;
    source.url = QStringLiteral("https://s.example/");
    source.site = QStringLiteral("s.example");
    source.title = kMarkup;
    SourceChips chips(QStringLiteral("m1"), {source}, [](const QUrl &) {}, QString(), test::answerStyle(), AppStrings());
    auto *chip = chips.findChild<QAbstractButton *>(QStringLiteral("source-m1-1"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(test::shownToolTip(chip), kMarkup);
}

TEST(ServiceTextTest, ShortenedLabelsDialogsAndSnackBarsShowAsWritten)
{
    QWidget window;
    window.resize(300, 200);
    auto *cut = new OneLineLabel(kMarkup + kMarkup + kMarkup, &window);
    cut->resize(60, 20);
    window.show();
    ASSERT_FALSE(cut->toolTip().isEmpty()) << "a shortened text has the whole as its tooltip";
    EXPECT_EQ(test::shownToolTip(cut), kMarkup + kMarkup + kMarkup);

    auto *snacks = new VexarinSnackBarHost(&window);
    (void)snacks->showSnackBar(kMarkup, {});
    EXPECT_EQ(test::markupShownUnder(&window, kMarkup), QStringList());
}

} // namespace
} // namespace lumaroq
