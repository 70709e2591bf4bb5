#pragma once

#include "vexarin_ai/api/records/source.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include <QMap>
#include <QTextCharFormat>

class QTextCursor;

namespace lumaroq {

class MarkdownNode;

// What inline content is written with: the style sheet and, for an answer with linked sources, those sources.
struct MarkdownInlineContext {
    const MarkdownStyleSheet &style;
    const QMap<qint64, Source> &linked;
};

// Writes the inline children of a node at the cursor, starting from the given format: emphasis, code, links,
// images as link text, hard breaks, footnote references, formulas and citations as items in the run.
void insertInlines(QTextCursor &cursor, const MarkdownNode &parent, const QTextCharFormat &format,
                   const MarkdownInlineContext &context);
void insertInline(QTextCursor &cursor, const MarkdownNode &node, const QTextCharFormat &format,
                  const MarkdownInlineContext &context);

// The paragraph's character format: font and colour.
QTextCharFormat textFormat(const QFont &font, const QColor &colour);

// A Latin-1 or UTF-8 view as text.
inline QString qText(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace lumaroq
