// How the assembled program looks after a live change: the theme switched with an answer open.
#include "vexarin_ai/tests/program/program_fixture.h"
#include "testing/text_contrast.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace lumaroq::test {
namespace {

struct ProgramLookTest : ProgramFixture {
    void chooseTheme(const QString &mode)
    {
        ASSERT_TRUE(click(QStringLiteral("sidebar-settings")));
        ASSERT_TRUE(click(QStringLiteral("settings-nav-appearance")));
        ASSERT_TRUE(click(QStringLiteral("setting-theme-") + mode));
        ASSERT_TRUE(click(QStringLiteral("settings-back")));
        ASSERT_TRUE(waitFor(QStringLiteral("composer-input")));
        ASSERT_TRUE(settled()) << "the old look fades out over the new one first";
    }

    // What shows text on the chat page, the sidebar and the balance: labels with text, text views,
    // and the painted rows and answers.
    QList<QWidget *> textWidgets() const
    {
        QList<QWidget *> found;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() < 4 || w->height() < 4)
                continue;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                if (!label->text().trimmed().isEmpty())
                    found.append(w);
            } else if (auto *edit = qobject_cast<QTextEdit *>(w)) {
                if (!edit->document()->isEmpty())
                    found.append(edit->viewport());
            } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
                if (!plain->document()->isEmpty())
                    found.append(plain->viewport());
            } else if (w->objectName() == QLatin1String("conversation-rows")
                       || w->objectName().startsWith(QLatin1String("answer-"))
                       || w->objectName().startsWith(QLatin1String("user-bubble-"))) {
                found.append(w);
            }
        }
        return found;
    }
};

} // namespace

TEST_F(ProgramLookTest, AThemeSwitchWithAnAnswerOpenLeavesEveryTextReadable)
{
    ASSERT_TRUE(signUp(QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("correct horse 1952")));
    ask(QStringLiteral("Show me a list, some code and a table"));
    ASSERT_TRUE(waitForReceipt());

    for (const char *mode : {"dark", "light", "dark"}) {
        SCOPED_TRACE(mode);
        chooseTheme(QString::fromLatin1(mode));
        const QImage shot = window->grab().toImage();
        const qreal ratio = window->devicePixelRatioF();
        const QList<QWidget *> widgets = textWidgets();
        // The table holds the page's own texts, not only what happened to be found.
        for (const char *expected : {"conversation-rows", "compact-balance-amount", "chat-title", "user-bubble-",
                                     "answer-", "receipt-", "code-language"}) {
            EXPECT_TRUE(std::any_of(widgets.begin(), widgets.end(), [&](QWidget *w) {
                return w->objectName().startsWith(QLatin1String(expected));
            })) << expected << " is not among the texts measured";
        }
        for (QWidget *w : widgets) {
            const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            const QRect pixels(inWindow.topLeft() * ratio, inWindow.size() * ratio);
            const double measured = textContrast(shot.copy(pixels.intersected(shot.rect())));
            QString label = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            if (auto *l = qobject_cast<QLabel *>(w))
                label += QStringLiteral(" \"") + l->text().left(30) + QLatin1Char('"');
            EXPECT_GE(measured, 4.5) << label.toStdString() << " in " << mode;
        }
    }
}

} // namespace lumaroq::test
