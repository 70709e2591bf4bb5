#include "vexarin_ai/features/chat/answer/markdown_inline_builder.h"

#include "vexarin_ai/features/chat/answer/citation_chip.h"
#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"

#include <QTextCursor>

namespace lumaroq {

namespace {

QString attributeText(const MarkdownNode &node, std::string_view name)
{
    const std::string_view *v = node.attribute(name);
    return v ? qText(*v) : QString();
}

QTextCharFormat linkFormat(QTextCharFormat f, const MarkdownStyleSheet &style)
{
    f.setForeground(style.link);
    f.setFontUnderline(true);
    f.setUnderlineColor(style.link);
    return f;
}

} // namespace

QTextCharFormat textFormat(const QFont &font, const QColor &colour)
{
    QTextCharFormat f;
    f.setFont(font);
    f.setForeground(colour);
    return f;
}

void insertInlines(QTextCursor &cursor, const MarkdownNode &parent, const QTextCharFormat &format,
                   const MarkdownInlineContext &context)
{
    for (const MarkdownNode &child : parent.children())
        insertInline(cursor, child, format, context);
}

void insertInline(QTextCursor &cursor, const MarkdownNode &node, const QTextCharFormat &format,
                  const MarkdownInlineContext &context)
{
    const MarkdownStyleSheet &style = context.style;
    if (node.isText()) {
        // A soft line break shows as a space; a new block would split the paragraph.
        QString text = qText(node.text());
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cursor.insertText(text, format);
        return;
    }
    switch (node.tagId()) {
    case MarkdownTag::Emphasis: {
        QTextCharFormat f = format;
        f.setFontItalic(true);
        insertInlines(cursor, node, f, context);
        return;
    }
    case MarkdownTag::Strong: {
        QTextCharFormat f = format;
        f.setFontWeight(700);
        insertInlines(cursor, node, f, context);
        return;
    }
    case MarkdownTag::Strikethrough: {
        QTextCharFormat f = format;
        f.setFontStrikeOut(true);
        insertInlines(cursor, node, f, context);
        return;
    }
    case MarkdownTag::Code: {
        QTextCharFormat f = format;
        f.setFont(style.inlineCode);
        f.setFontWeight(format.fontWeight());
        f.setBackground(style.inlineCodeBackground);
        QString text = qText(node.text());
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cursor.insertText(text, f);
        return;
    }
    case MarkdownTag::LineBreak:
        cursor.insertText(QString(QChar::LineSeparator), format);
        return;
    case MarkdownTag::Link: {
        QTextCharFormat f = linkFormat(format, style);
        f.setAnchor(true);
        f.setAnchorHref(attributeText(node, "href"));
        f.setToolTip(attributeText(node, "title"));
        insertInlines(cursor, node, f, context);
        return;
    }
    case MarkdownTag::Image: {
        // Never loaded: the alternative text, or the whole address, in the link style.
        const QString src = attributeText(node, "src");
        QString alt = qText(node.textContent());
        QTextCharFormat f = linkFormat(format, style);
        if (AssistantMarkdown::linkTarget(src)) {
            f.setAnchor(true);
            f.setAnchorHref(src);
        } else {
            f.setAnchor(false);
            f.setAnchorHref(QString());
        }
        alt.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cursor.insertText(alt.isEmpty() ? src : alt, f);
        return;
    }
    case MarkdownTag::Math: {
        const QString tex = attributeText(node, "tex");
        const bool display = attributeText(node, "display") == QLatin1String("1");
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          MathObjectHandler::format(tex, display, qText(node.text()), format));
        return;
    }
    case MarkdownTag::Cite:
        insertCitation(cursor, node, context.linked, format, style.chip, style.primary);
        return;
    case MarkdownTag::FootnoteRef: {
        QTextCharFormat f = format;
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        f.setForeground(style.link);
        cursor.insertText(attributeText(node, "number"), f);
        return;
    }
    default:
        // Inline tags and anything else keep their literal text.
        if (!node.text().empty()) {
            QString text = qText(node.text());
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            cursor.insertText(text, format);
        }
        insertInlines(cursor, node, format, context);
        return;
    }
}

} // namespace lumaroq
