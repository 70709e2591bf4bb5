#include "vexarin_ai/ui/theme/typed_direction.h"

#include "vexarin_ai/l10n/bidi_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

namespace lumaroq {

namespace {

constexpr const char *kFollowsProperty = "lumaroqFollowsTypedDirection";
// The horizontal alignment last set here, so that one the code set itself is told apart from ours.
constexpr const char *kAlignedProperty = "lumaroqTypedAlignment";

bool ownsAlignment(const QWidget *field, Qt::Alignment horizontal)
{
    if (horizontal == Qt::AlignLeft) // Qt's default, the leading edge
        return true;
    const QVariant ours = field->property(kAlignedProperty);
    return ours.isValid() && ours.toInt() == int(horizontal);
}

std::optional<Qt::LayoutDirection> typedDirection(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (const std::optional<Qt::LayoutDirection> direction = textDirectionOf(block.text()))
            return direction;
    return std::nullopt;
}

void align(QPlainTextEdit *edit)
{
    QTextDocument *document = edit->document();
    QTextOption option = document->defaultTextOption();
    const Qt::Alignment horizontal = option.alignment() & Qt::AlignHorizontal_Mask;
    if (!ownsAlignment(edit, horizontal))
        return;
    const Qt::LayoutDirection direction = typedDirection(*document).value_or(edit->layoutDirection());
    // The plain text layout takes its alignment as an edge, never as the start of the text's direction.
    const Qt::Alignment side = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    edit->setProperty(kAlignedProperty, int(side));
    if (option.textDirection() == direction && horizontal == side)
        return;
    option.setTextDirection(direction);
    option.setAlignment((option.alignment() & ~Qt::AlignHorizontal_Mask) | side);
    document->setDefaultTextOption(option);
}

void align(QLineEdit *edit)
{
    const Qt::Alignment horizontal = edit->alignment() & Qt::AlignHorizontal_Mask;
    if (!ownsAlignment(edit, horizontal))
        return;
    // From the leading edge a line edit lays its text out by the text's own direction; only the empty
    // field has none to go by, and would start at the left.
    const Qt::Alignment side =
        edit->text().isEmpty() && edit->isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    edit->setProperty(kAlignedProperty, int(side));
    if (horizontal != side)
        edit->setAlignment((edit->alignment() & ~Qt::AlignHorizontal_Mask) | side);
}

void realign(QObject *field)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(field))
        align(edit);
    else if (auto *line = qobject_cast<QLineEdit *>(field))
        align(line);
}

// Aligns a field again when the window's direction changes (the language was switched).
class DirectionKeeper : public QObject {
public:
    using QObject::QObject;

    static DirectionKeeper *instance()
    {
        static DirectionKeeper *keeper = new DirectionKeeper(QCoreApplication::instance());
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            realign(watched);
        return false;
    }
};

} // namespace

void followTypedDirection(QWidget *widget)
{
    if (!widget || widget->property(kFollowsProperty).toBool())
        return;
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { align(edit); });
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        QObject::connect(line, &QLineEdit::textChanged, line, [line] { align(line); });
    else
        return;
    widget->setProperty(kFollowsProperty, true);
    widget->installEventFilter(DirectionKeeper::instance());
    realign(widget);
}

} // namespace lumaroq
