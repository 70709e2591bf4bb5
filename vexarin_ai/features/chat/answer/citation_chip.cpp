#include "vexarin_ai/features/chat/answer/citation_chip.h"

#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QPainter>
#include <QTextCursor>

namespace lumaroq {

namespace {
constexpr qreal kPadX = 5;
constexpr qreal kPadY = 1;
constexpr qreal kGap = 2; // beside the neighbouring text
} // namespace

QTextCharFormat CitationChipHandler::format(const Source &source, const QFont &chipFont, const QColor &primary)
{
    QTextCharFormat f;
    f.setObjectType(kType);
    f.setFont(chipFont);
    f.setProperty(kNumberProperty, source.n);
    f.setProperty(kPrimaryProperty, primary);
    f.setProperty(MathObjectHandler::kKeyProperty, QStringLiteral("citation-") + QString::number(source.n));
    f.setToolTip(source.title);
    f.setVerticalAlignment(QTextCharFormat::AlignTop);
    if (const auto link = source.link()) {
        f.setAnchor(true);
        f.setAnchorHref(link->toString(QUrl::FullyEncoded));
    }
    return f;
}

QSizeF CitationChipHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const auto cf = format.toCharFormat();
    const QFontMetricsF fm(cf.font());
    const QString label = QString::number(cf.property(kNumberProperty).toLongLong());
    const qreal h = cf.font().pixelSize() * 1.2 + 2 * kPadY;
    return {fm.horizontalAdvance(label) + 2 * kPadX + 2 * kGap, h};
}

void CitationChipHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                     const QTextFormat &format)
{
    const auto cf = format.toCharFormat();
    const QColor primary = cf.property(kPrimaryProperty).value<QColor>();
    QColor fill = primary;
    fill.setAlphaF(0.12);
    const QRectF chip = rect.adjusted(kGap, 0, -kGap, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(VexarinCutBorder::cutPath(chip, 8), fill);
    painter->setPen(primary);
    painter->setFont(cf.font());
    painter->drawText(chip, Qt::AlignCenter | Qt::TextSingleLine,
                      QString::number(cf.property(kNumberProperty).toLongLong()));
    painter->restore();
}

void insertCitation(QTextCursor &cursor, const MarkdownNode &cite, const QMap<qint64, Source> &linked,
                    const QTextCharFormat &around, const QFont &chipFont, const QColor &primary)
{
    QList<qint64> numbers;
    if (const std::string_view *ns = cite.attribute("ns")) {
        for (const QString &part : QString::fromUtf8(ns->data(), qsizetype(ns->size())).split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 n = part.trimmed().toLongLong(&ok);
            if (ok)
                numbers.append(n);
        }
    }
    const bool anyLinked = std::any_of(numbers.begin(), numbers.end(), [&](qint64 n) { return linked.contains(n); });
    if (!anyLinked) {
        cursor.insertText(QString::fromUtf8(cite.text().data(), qsizetype(cite.text().size())), around);
        return;
    }
    for (const qint64 n : numbers) {
        const auto it = linked.constFind(n);
        if (it != linked.constEnd())
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), CitationChipHandler::format(*it, chipFont, primary));
        else
            cursor.insertText(QLatin1Char('[') + QString::number(n) + QLatin1Char(']'), around);
    }
}

} // namespace lumaroq
