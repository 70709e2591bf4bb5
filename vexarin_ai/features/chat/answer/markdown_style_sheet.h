#pragma once

#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include <QColor>
#include <QFont>

#include <array>

class QTextBlockFormat;
class QTextDocument;

namespace lumaroq {

struct AppTheme;

// The look of an answer's markdown, derived from the theme and the bubble's base text style. Sizes are logical
// pixels; fonts carry whole pixel sizes (15.5 rounds to 16).
struct MarkdownStyleSheet {
    bool dark = false;
    QFont paragraph;
    qreal paragraphLineHeight = 0; // the distance between baselines
    QColor text;
    QColor link;
    QColor muted;
    QFont inlineCode;
    QColor inlineCodeBackground;
    std::array<QFont, 6> headings;
    std::array<int, 6> headingSpaceAbove{};
    qreal headingLineHeight = 1.35; // a multiple of the heading's size
    int blockSpacing = 12;
    int listIndent = 28;
    int markerGap = 4;
    QColor quoteText;
    QColor quoteBar;
    QColor rule;
    QColor tableHeaderBackground;
    QColor tableBorder;
    QColor primary;
    // Code blocks.
    QFont code;
    qreal codeLineHeight = 0; // the distance between baselines
    QFont codeLabel;
    QColor codeFrame;
    QColor codeHeader;
    QColor codeBody;
    // Citation and source chips.
    QFont chip;
    QFont sourceChip;
    QColor chipBorder;
    QColor chipBackground;
    QColor chipText;

    static MarkdownStyleSheet of(const AppTheme &theme, const VexarinTextStyle &base);
};

// The font at a size in logical pixels, rounded to a whole pixel.
QFont fontAtPixels(QFont font, qreal pixels, int weight = -1);

// Code set in a text document, the same wherever code is shown whole (an answer's code blocks, the side panel):
// the style's code font, no document margin, no undo history; every line as high as the style's code lines.
void setUpCodeDocument(QTextDocument &document, const MarkdownStyleSheet &style);
QTextBlockFormat codeLineFormat(const MarkdownStyleSheet &style);

} // namespace lumaroq
