#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QLabel>
#include <QWidget>

QLabel *vexarinPlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString vexarinPlainToolTip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // A tooltip has no plain-text mode: escaped inside markup of our own, the text can only be shown as written.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void vexarinSetPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(vexarinPlainToolTip(text));
    widget->setAccessibleDescription(text);
}
