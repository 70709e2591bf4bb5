#include "vexarin_ai/tests/features/chat/composer/composer_fixture.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>

namespace lumaroq::test {

namespace {

// Typed as a keyboard of that language types: one key event per character, carrying its text.
void typeInto(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// From the left to the right end of the first line's text as it is laid out, in the viewport (the field
// never scrolls sideways: its lines wrap).
std::pair<qreal, qreal> firstLineOf(const QPlainTextEdit *field)
{
    const QTextLayout *layout = field->document()->firstBlock().layout();
    if (!layout || layout->lineCount() == 0)
        return {-1, -1};
    const QRectF line = layout->lineAt(0).naturalTextRect();
    return {line.left(), line.right()};
}

// The columns of the viewport where the placeholder is painted: what a picture with it has that one
// without it lacks.
std::pair<int, int> placeholderColumns(QPlainTextEdit *field)
{
    const QString hint = field->placeholderText();
    field->setPlaceholderText(QString());
    const QImage without = field->viewport()->grab().toImage();
    field->setPlaceholderText(hint);
    const QImage with = field->viewport()->grab().toImage();
    int first = with.width();
    int last = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

// In an Arabic window the composer's text starts where what is typed reads from: Arabic at the right
// edge, English at the left; the empty field waits at the right, where its placeholder stands. The
// field is polished by the house style, as the program's is.
TEST_F(ComposerTest, TypedTextStartsAtItsOwnSideAndTheEmptyFieldAtTheWindows)
{
    const auto leftToRight = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("ar")));
    HouseStyle style(AppTheme::light());
    make();
    const auto plain = qScopeGuard([&] { field->setStyle(nullptr); });
    field->setStyle(&style);
    ASSERT_TRUE(field->isRightToLeft());
    ASSERT_FALSE(field->placeholderText().isEmpty());
    const int width = field->viewport()->width();
    const int edge = 12;

    EXPECT_GT(field->cursorRect().center().x(), width - edge) << "the empty field's cursor waits at the right";
    const auto [first, last] = placeholderColumns(field);
    EXPECT_GT(last, width - edge) << "the placeholder ends at the right edge";
    EXPECT_GT(first, width / 2) << "and stands in the right half";

    struct Case {
        const char *why;
        QString text;
        bool atRight;
    };
    const Case cases[] = {
        {"Arabic", QStringLiteral("مرحبا، كيف حالك؟"), true},
        {"English", QStringLiteral("hello, how are you?"), false},
        {"digits, then Arabic", QStringLiteral("2024 عام جديد"), true},
        {"English, then Arabic", QStringLiteral("Lumaroq مرحبا"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        field->clear();
        typeInto(field, c.text);
        ASSERT_EQ(field->toPlainText(), c.text);
        const auto [left, right] = firstLineOf(field);
        if (c.atRight) {
            EXPECT_GT(right, width - edge) << "starts at the right edge";
            EXPECT_GT(left, width / 2.0);
        } else {
            EXPECT_LT(left, edge) << "starts at the left edge";
            EXPECT_LT(right, width / 2.0);
        }
    }
    field->clear();
    EXPECT_GT(field->cursorRect().center().x(), width - edge) << "emptied: the right again";
}

} // namespace lumaroq::test
