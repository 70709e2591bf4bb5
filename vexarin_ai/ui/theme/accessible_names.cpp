#include "vexarin_ai/ui/theme/accessible_names.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace lumaroq {

namespace {

// The name last given here, so that a name the code set itself is told apart from ours.
constexpr const char *kGivenProperty = "lumaroqGivenAccessibleName";

QString plain(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText().simplified()
                                     : text.simplified();
}

bool hasBuddyLabel(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    for (const QObject *child : parent->children())
        if (const auto *label = qobject_cast<const QLabel *>(child); label && label->buddy() == widget)
            return true;
    return false;
}

void apply(QWidget *widget)
{
    const QString given = widget->property(kGivenProperty).toString();
    const QString now = widget->accessibleName();
    if (!now.isEmpty() && now != given)
        return;
    const QString wanted = fallbackAccessibleName(widget);
    if (wanted != now)
        widget->setAccessibleName(wanted);
    widget->setProperty(kGivenProperty, wanted);
}

class NameKeeper : public QObject {
public:
    using QObject::QObject;

    static NameKeeper *instance()
    {
        static NameKeeper *keeper = new NameKeeper(QCoreApplication::instance());
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTipChange:
        case QEvent::Show:
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                apply(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return false;
    }
};

bool isNamedControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

} // namespace

QString fallbackAccessibleName(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (!button->text().isEmpty())
            return {};
        if (const QString tip = plain(button->toolTip()); !tip.isEmpty())
            return tip;
        QStringList texts;
        for (const QLabel *label : button->findChildren<QLabel *>())
            if (const QString text = plain(label->text()); !text.isEmpty())
                texts.append(text);
        return texts.join(QLatin1Char(' '));
    }
    QString placeholder;
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        placeholder = field->placeholderText();
    else if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        placeholder = edit->placeholderText();
    else if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        placeholder = edit->placeholderText();
    else
        return {};
    return hasBuddyLabel(widget) ? QString() : plain(placeholder);
}

void followAccessibleName(QWidget *widget)
{
    if (!widget || !isNamedControl(widget))
        return;
    widget->installEventFilter(NameKeeper::instance());
    apply(widget);
}

} // namespace lumaroq
