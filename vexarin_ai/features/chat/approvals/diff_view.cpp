#include "vexarin_ai/features/chat/approvals/diff_view.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QTextCursor>

namespace lumaroq {

namespace {

QColor tint(QColor colour, qreal opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

DiffView::DiffView(QList<DiffLine> lines, QWidget *parent) : MonoText(parent), m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("local-diff"));
    onThemeChange(this, [this](const AppTheme &) { render(); });
}

QColor DiffView::foregroundOf(DiffKind kind) const
{
    const TonalScheme colours = HouseStyle::themeOf(this).colors;
    switch (kind) {
    case DiffKind::added:
        return colours.primary;
    case DiffKind::removed:
        return colours.error;
    case DiffKind::context:
        return colours.onSurface;
    case DiffKind::hunk:
    case DiffKind::cut:
        break;
    }
    return colours.onSurfaceVariant;
}

QColor DiffView::backgroundOf(DiffKind kind) const
{
    const TonalScheme colours = HouseStyle::themeOf(this).colors;
    if (kind == DiffKind::added)
        return tint(colours.primary, 0.10);
    if (kind == DiffKind::removed)
        return tint(colours.error, 0.10);
    return Qt::transparent;
}

void DiffView::render()
{
    clear();
    QTextCursor cursor(document());
    QTextBlockFormat block;
    block.setLineHeight(14 * lineHeight, QTextBlockFormat::FixedHeight);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const DiffLine &line = m_lines[i];
        QTextCharFormat chars;
        chars.setFont(monoFont());
        chars.setForeground(foregroundOf(line.kind));
        const QColor background = backgroundOf(line.kind);
        if (background.alpha() > 0)
            chars.setBackground(background);
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
        } else {
            cursor.insertBlock(block, chars);
        }
        cursor.insertText(line.rendered(), chars);
    }
    fitToContent();
}


} // namespace lumaroq
