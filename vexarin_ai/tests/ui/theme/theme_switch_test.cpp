// A theme switch while the program shows its main screens: every text that can be read before the
// switch can be read after it, in the new theme and back in the old one.

#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/markdown_text_view.h"
#include "vexarin_ai/features/conversations/conversation_rows_view.h"
#include "vexarin_ai/features/settings/settings_screen.h"
#include "vexarin_ai/tests/support/home_shell_fixture.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "testing/text_contrast.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lumaroq::test {
namespace {

bool carriesText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    if (const auto *edit = qobject_cast<const QTextEdit *>(w))
        return !edit->toPlainText().trimmed().isEmpty();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->toPlainText().trimmed().isEmpty();
    // Painted texts: the answer's blocks, the user's bubble and the sidebar's conversation rows.
    return qobject_cast<const MarkdownTextView *>(w) || qobject_cast<const ConversationRowsView *>(w)
        || w->objectName().startsWith(QStringLiteral("user-bubble-"));
}

QString nameOf(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget *at = w; at; at = at->parentWidget()) {
        if (!at->objectName().isEmpty()) {
            name += QLatin1Char('@') + at->objectName();
            break;
        }
    }
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"") + label->text().left(24) + QLatin1Char('"');
    return name;
}

struct Reading {
    QString widget;
    double ratio = 0;
};

// Every enabled text in sight: the contrast between its background (the commonest colour in its
// part of the window's picture) and the pixel of its text that stands out most from it.
QList<Reading> readingsOf(QWidget *window)
{
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<Reading> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !carriesText(w))
            continue;
        const QRect seen = w->visibleRegion().boundingRect();
        if (seen.width() < 4 || seen.height() < 4)
            continue;
        const QRect area = QRect(w->mapTo(window, seen.topLeft()), seen.size()).intersected(picture.rect());
        if (area.isEmpty())
            continue;
        const double best = textContrast(picture.copy(area));
        out.append({nameOf(w), best});
    }
    return out;
}

class ThemeSwitchTest : public HomeShellTest {
protected:
    static constexpr const char *answer = "A paragraph with **bold** words and `inline code`.\n\n"
                                          "- the first item\n- the second item\n\n"
                                          "```python\nprint('hello')\n```\n\n"
                                          "| Name | Value |\n|---|---|\n| one | 1 |\n| two | 2 |\n";

    void TearDown() override
    {
        HouseStyle::install(AppTheme::of(false));
        HomeShellTest::TearDown();
    }

    // The one on show: a page popped before may still wait for its deletion.
    SettingsScreen *settings() const
    {
        for (auto *screen : app->findChildren<SettingsScreen *>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    bool codeHighlighted() const
    {
        const auto blocks = app->findChildren<CodeBlock *>();
        return !blocks.isEmpty() && std::all_of(blocks.begin(), blocks.end(), [](CodeBlock *b) { return b->highlighted(); });
    }

    void openSettings()
    {
        find<QToolButton>(QStringLiteral("sidebar-settings"))->click();
        ASSERT_TRUE(spinUntil([&] { return settings() && settings()->isVisible(); }));
        ASSERT_TRUE(settleEvents());
    }

    void closeSettings()
    {
        navigator().pop();
        ASSERT_TRUE(spinUntil([&] { return !settings() || !settings()->isVisible(); }));
        ASSERT_TRUE(spinUntil([&] { return codeHighlighted(); }));
        ASSERT_TRUE(settleEvents());
    }

    // Reads the window under the label of its screen and theme, into one table.
    void read(const QString &screen, bool dark)
    {
        const AppTheme theme = HouseStyle::themeOf(app.get());
        EXPECT_EQ(theme.isDark, dark) << screen.toStdString();
        const QString phase = screen + (dark ? QStringLiteral(" / dark") : QStringLiteral(" / light"));
        // For a look by eye: THEME_SWITCH_SHOTS=/some/folder keeps the picture of each phase there.
        if (const QString folder = qEnvironmentVariable("THEME_SWITCH_SHOTS"); !folder.isEmpty()) {
            QString file = phase;
            file.replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"));
            app->grab().save(folder + QLatin1Char('/') + file + QStringLiteral(".png"));
        }
        const QList<Reading> readings = readingsOf(app.get());
        EXPECT_GT(readings.size(), 5) << phase.toStdString() << ": too few texts in sight to judge";
        for (const Reading &r : readings)
            table.append({phase, r});
    }

    struct Row {
        QString phase;
        Reading reading;
    };
    QList<Row> table;
};

TEST_F(ThemeSwitchTest, EveryTextInSightKeepsItsContrastThroughASwitchAndBack)
{
    const QString id = conversationOf(2, "Themes", answer);
    HomeShell &home = open();
    home.openConversation(id);
    ASSERT_TRUE(spinUntil([&] { return home.chat() && home.chat()->messages().size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("compact-balance-amount")) != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return codeHighlighted(); }));
    ASSERT_TRUE(settleEvents());

    // Each screen is read in the theme it was built in, then after a switch that found it built.
    read(QStringLiteral("chat, built"), false);
    openSettings();
    read(QStringLiteral("settings, built"), false);

    HouseStyle::install(AppTheme::of(true));
    ASSERT_TRUE(settleEvents());
    read(QStringLiteral("settings, switched"), true);
    closeSettings();
    read(QStringLiteral("chat, switched"), true);
    openSettings();

    HouseStyle::install(AppTheme::of(false));
    ASSERT_TRUE(settleEvents());
    read(QStringLiteral("settings, switched back"), false);
    closeSettings();
    read(QStringLiteral("chat, switched back"), false);

    QStringList faint;
    for (const Row &row : table) {
        if (row.reading.ratio < 4.5)
            faint.append(QStringLiteral("%1: %2 at %3:1").arg(row.phase, row.reading.widget).arg(row.reading.ratio, 0, 'f', 2));
    }
    EXPECT_TRUE(faint.isEmpty()) << faint.size() << " of " << table.size() << " texts below 4.5:1\n"
                                 << faint.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace lumaroq::test
