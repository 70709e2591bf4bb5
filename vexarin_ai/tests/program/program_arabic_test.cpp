// The program started in Arabic, as a user whose session's language is Arabic starts it.
#include "vexarin_ai/tests/program/program_fixture.h"

#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace lumaroq::test {
namespace {

struct ProgramInArabicTest : ProgramFixture {
    QByteArray language;

    void SetUp() override
    {
        language = qgetenv("LANGUAGE");
        // The session's language, read when the program starts.
        qputenv("LANGUAGE", "ar");
        ProgramFixture::SetUp();
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        qputenv("LANGUAGE", language);
    }

    // Where the glyph of the character at the index is painted, from the left, as the label lays its text out.
    // The glyphs' own positions, not the cursor's: inside an isolated run the cursor's place follows the line's
    // direction rather than the run's.
    static qreal xOf(const QLabel *label, int index)
    {
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setTextDirection(label->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return -1;
        return runs.first().positions().first().x();
    }

    // Typed as an Arabic keyboard types: one key event per character, carrying its text.
    static void typeInto(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }

    // The first line of a field's text as it is laid out, from its left to its right end.
    static std::pair<qreal, qreal> firstLineOf(const QPlainTextEdit *field)
    {
        const QTextLayout *layout = field->document()->firstBlock().layout();
        if (!layout || layout->lineCount() == 0)
            return {-1, -1};
        const QRectF line = layout->lineAt(0).naturalTextRect();
        return {line.left(), line.right()};
    }

    // Whether the switch's thumb is drawn at its right end rather than its left: the thumb's colour at one
    // end's middle, the track's at the other.
    static std::optional<bool> thumbAtRight(HouseSwitch *toggle)
    {
        const TonalScheme &colours = HouseStyle::themeOf(toggle).colors;
        const bool on = toggle->isChecked();
        const QRgb thumb = (on ? colours.onPrimary : colours.outline).rgb();
        const QImage picture = toggle->grab().toImage();
        const int y = picture.height() / 2;
        const QRgb left = picture.pixel(picture.height() / 2, y);
        const QRgb right = picture.pixel(picture.width() - 1 - picture.height() / 2, y);
        if (right == thumb && left != thumb)
            return true;
        if (left == thumb && right != thumb)
            return false;
        return std::nullopt;
    }
};

} // namespace

TEST_F(ProgramInArabicTest, TheWindowLaysOutRightToLeftAndAnElapsedTimeReadsItsNumberFirst)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    QWidget *sidebar = find(QStringLiteral("conversation-rows"));
    QWidget *composer = find(QStringLiteral("composer-input"));
    ASSERT_TRUE(sidebar && composer);
    EXPECT_GT(sidebar->mapTo(window, QPoint()).x(), composer->mapTo(window, QPoint()).x())
        << "the sidebar stands at the right";

    auto *input = qobject_cast<QPlainTextEdit *>(composer);
    ASSERT_TRUE(input);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("/task"));
    ASSERT_TRUE(click(QStringLiteral("send")));
    QLabel *elapsed = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        QWidget *toggle = find(QStringLiteral("working-toggle"));
        elapsed = toggle ? toggle->findChild<QLabel *>() : nullptr;
        return elapsed && elapsed->isVisible() && elapsed->text().contains(QRegularExpression(QStringLiteral("\\d"))) &&
               elapsed->text().contains(QLatin1Char('s'));
    }, 30s));
    const QString text = elapsed->text();
    const int digit = int(text.indexOf(QRegularExpression(QStringLiteral("\\d"))));
    const int unit = int(text.indexOf(QLatin1Char('s'), digit));
    ASSERT_GE(unit, 0) << text.toStdString();
    EXPECT_LT(xOf(elapsed, digit), xOf(elapsed, unit)) << "\"" << text.toStdString() << "\" shows its unit before its number";
}

// What is typed into the composer starts at its own side: Arabic at the right edge, English at the left, and
// the empty composer at the window's side, under its placeholder. A settings switch is mirrored: off, its thumb
// sits at the right; Space turns it on, moves the thumb to the left and leaves the keyboard on the switch.
TEST_F(ProgramInArabicTest, TypedTextTakesItsOwnSideAndTheSwitchesAreMirrored)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    QApplication::setActiveWindow(window);
    auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
    ASSERT_TRUE(input);
    input->setFocus();
    ASSERT_TRUE(input->isRightToLeft());
    const int width = input->viewport()->width();
    const int edge = 12;
    EXPECT_GT(input->cursorRect().center().x(), width - edge) << "the empty composer waits at the right";

    typeInto(input, QStringLiteral("مرحبا بك"));
    auto [left, right] = firstLineOf(input);
    EXPECT_GT(right, width - edge) << "Arabic starts at the right edge";
    EXPECT_GT(left, width / 2.0);
    input->clear();
    typeInto(input, QStringLiteral("Hello there"));
    std::tie(left, right) = firstLineOf(input);
    EXPECT_LT(left, edge) << "English starts at the left edge";
    EXPECT_LT(right, width / 2.0);
    input->clear();

    ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
    ASSERT_TRUE(click(QStringLiteral("settings-nav-assistant")));
    auto *euOnly = waitFor<HouseSwitch>(QStringLiteral("setting-eu-only"));
    ASSERT_TRUE(euOnly);
    ASSERT_TRUE(settled());
    ASSERT_FALSE(euOnly->isChecked());
    EXPECT_GT(euOnly->thumbRect().center().x(), euOnly->width() / 2.0);
    EXPECT_EQ(thumbAtRight(euOnly), true) << "off: the thumb at the right, where the row starts";

    euOnly->setFocus(Qt::TabFocusReason);
    QTest::keyClick(euOnly, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return euOnly->isChecked() && !euOnly->isHeld(); }, 10s)) << "the service stored it";
    EXPECT_EQ(QApplication::focusWidget(), euOnly) << "the keyboard stays on the switch";
    EXPECT_LT(euOnly->thumbRect().center().x(), euOnly->width() / 2.0);
    EXPECT_EQ(thumbAtRight(euOnly), false) << "on: the thumb at the left, the row's end";
}

} // namespace lumaroq::test
