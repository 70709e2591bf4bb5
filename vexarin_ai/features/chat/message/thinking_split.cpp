#include "vexarin_ai/features/chat/message/thinking_split.h"

#include <QRegularExpression>

namespace lumaroq {

ThinkingSplit ThinkingSplit::of(const QString &text)
{
    // \A: the start of the whole text, never of a later line.
    static const QRegularExpression opening(
        QStringLiteral("\\A\\s*<(think|thinking)>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = opening.match(text);
    if (!match.hasMatch())
        return {std::nullopt, text, false};

    // The closing tag repeats the name as it was written; only its letter case may differ.
    const QString closing = QStringLiteral("</") + match.captured(1) + QLatin1Char('>');
    const QString rest = text.mid(match.capturedEnd());
    const qsizetype end = rest.indexOf(closing, 0, Qt::CaseInsensitive);
    if (end < 0)
        return {rest.trimmed(), QString(), true};

    QString content = rest.mid(end + closing.size());
    qsizetype start = 0;
    while (start < content.size() && content.at(start).isSpace())
        ++start;
    content.remove(0, start); // trailing white space stays
    return {rest.left(end).trimmed(), content, false};
}

} // namespace lumaroq
