#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QTextBlockFormat>
#include <QTextDocument>

namespace lumaroq {

QFont fontAtPixels(QFont font, qreal pixels, int weight)
{
    font.setPixelSize(qMax(1, qRound(pixels)));
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    return font;
}

MarkdownStyleSheet MarkdownStyleSheet::of(const AppTheme &theme, const VexarinTextStyle &base)
{
    const TonalScheme &c = theme.colors;
    MarkdownStyleSheet s;
    s.dark = theme.isDark;
    s.paragraph = fontAtPixels(base.font, 15.5);
    s.paragraphLineHeight = 15.5 * 1.6;
    s.text = base.color.value_or(c.onSurface);
    s.link = c.primary;
    s.muted = c.onSurfaceVariant;
    QFont mono(VexarinFonts::mono());
    // Code reads as typed: shaped, the mono face joins "->", "<=" or "==" into one sign.
    mono.setStyleHint(QFont::Monospace, QFont::PreferNoShaping);
    s.inlineCode = fontAtPixels(mono, 14, 400);
    s.inlineCodeBackground = c.surfaceContainerHighest;
    const qreal sizes[6] = {22, 19, 17, 15.5, 15.5, 15.5};
    for (int i = 0; i < 6; ++i)
        s.headings[size_t(i)] = fontAtPixels(base.font, sizes[i], 600);
    s.headingSpaceAbove = {10, 8, 6, 0, 0, 0};
    s.quoteText = c.onSurfaceVariant;
    s.quoteBar = c.primary;
    s.rule = c.outlineVariant;
    s.tableHeaderBackground = c.surfaceContainerHighest;
    s.tableBorder = c.outlineVariant;
    s.primary = c.primary;
    s.code = fontAtPixels(mono, 13.5, 400);
    s.codeLineHeight = 13.5 * 1.5;
    s.codeLabel = fontAtPixels(mono, 12, 400);
    s.codeFrame = c.outlineVariant;
    s.codeHeader = theme.isDark ? QColor(0xFF1E2127) : QColor(0xFFEEF1F4);
    s.codeBody = theme.isDark ? QColor(0xFF282C34) : QColor(0xFFF6F8FA);
    s.chip = fontAtPixels(base.font, 10.5, 600);
    s.sourceChip = theme.text[VexarinTextTheme::LabelSmall].font;
    s.chipBorder = c.outlineVariant;
    s.chipBackground = c.surfaceContainerHigh;
    s.chipText = c.onSurfaceVariant;
    return s;
}

void setUpCodeDocument(QTextDocument &document, const MarkdownStyleSheet &style)
{
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(style.code);
    // Code reads left to right in every answer and window, whatever its comments are written in.
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document.setDefaultTextOption(option);
}

QTextBlockFormat codeLineFormat(const MarkdownStyleSheet &style)
{
    QTextBlockFormat format;
    format.setLineHeight(style.codeLineHeight, QTextBlockFormat::FixedHeight);
    return format;
}

} // namespace lumaroq
