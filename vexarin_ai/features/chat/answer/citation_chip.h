#pragma once

#include "vexarin_ai/api/records/source.h"

#include <QMap>
#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextCursor;

namespace lumaroq {

class MarkdownNode;

// A citation chip as an item in a text run, aligned with the top of the line: the source's number in the primary
// colour on a cut-corner chip of the primary colour at 12 % opacity. Its tooltip is the source's title and its
// key "citation-" + number; a tap opens the source's link through the view's anchor handling.
class CitationChipHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kType = QTextFormat::UserObject + 2;
    static constexpr int kNumberProperty = QTextFormat::UserProperty + 10;
    static constexpr int kPrimaryProperty = QTextFormat::UserProperty + 11;

    using QObject::QObject;
    static QTextCharFormat format(const Source &source, const QFont &chipFont, const QColor &primary);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;
};

// The builder of a "cite" element: a chip for each linked number and "[n]" for the others; the bracket text as
// written when no number is linked.
void insertCitation(QTextCursor &cursor, const MarkdownNode &cite, const QMap<qint64, Source> &linked,
                    const QTextCharFormat &around, const QFont &chipFont, const QColor &primary);

} // namespace lumaroq
