#include "vexarin_ai/ui/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace lumaroq {

void paintLineIcon(QPainter &p, LineIcon kind, const QRectF &rect, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.scale(rect.width() / 18.0, rect.height() / 18.0);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case LineIcon::Attach: {
        // A paper clip.
        QPainterPath clip;
        clip.moveTo(12, 5);
        clip.lineTo(12, 12.5);
        clip.arcTo(QRectF(6, 9.5, 6, 6), 0, -180);
        clip.lineTo(6, 4.5);
        clip.arcTo(QRectF(6, 2, 4.5, 4.5), 180, -180);
        clip.lineTo(10.5, 12);
        clip.arcTo(QRectF(7.5, 10.5, 3, 3), 0, -180);
        clip.lineTo(7.5, 6);
        p.drawPath(clip);
        break;
    }
    case LineIcon::Mic:
        p.drawRoundedRect(QRectF(6.5, 2.5, 5, 8.5), 2.5, 2.5);
        p.drawArc(QRectF(4, 5, 10, 8.5), 180 * 16, 180 * 16);
        p.drawLine(QPointF(9, 13.5), QPointF(9, 16));
        p.drawLine(QPointF(6.5, 16), QPointF(11.5, 16));
        break;
    case LineIcon::StopCircle:
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        p.setBrush(colour);
        p.drawRect(QRectF(6.5, 6.5, 5, 5));
        break;
    case LineIcon::Send:
        p.drawPolygon(QPolygonF({QPointF(3, 3.5), QPointF(15.5, 9), QPointF(3, 14.5), QPointF(5, 9)}));
        p.drawLine(QPointF(5, 9), QPointF(10, 9));
        break;
    case LineIcon::Stop:
        p.setBrush(colour);
        p.drawRect(QRectF(5, 5, 8, 8));
        break;
    case LineIcon::Tune:
        p.drawLine(QPointF(3, 5), QPointF(15, 5));
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        p.drawLine(QPointF(3, 13), QPointF(15, 13));
        p.setBrush(colour);
        p.drawEllipse(QPointF(11, 5), 1.6, 1.6);
        p.drawEllipse(QPointF(6, 9), 1.6, 1.6);
        p.drawEllipse(QPointF(12, 13), 1.6, 1.6);
        break;
    case LineIcon::Close:
        p.drawLine(QPointF(5, 5), QPointF(13, 13));
        p.drawLine(QPointF(13, 5), QPointF(5, 13));
        break;
    case LineIcon::UploadFile:
        p.drawPolyline(QPolygonF({QPointF(10.5, 2.5), QPointF(4, 2.5), QPointF(4, 15.5), QPointF(14, 15.5),
                                  QPointF(14, 6), QPointF(10.5, 2.5), QPointF(10.5, 6), QPointF(14, 6)}));
        p.drawLine(QPointF(9, 13), QPointF(9, 8));
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(9, 8), QPointF(11, 10)}));
        break;
    case LineIcon::File:
        p.drawPolyline(QPolygonF({QPointF(10.5, 2.5), QPointF(4, 2.5), QPointF(4, 15.5), QPointF(14, 15.5),
                                  QPointF(14, 6), QPointF(10.5, 2.5), QPointF(10.5, 6), QPointF(14, 6)}));
        p.drawLine(QPointF(6.5, 10), QPointF(11.5, 10));
        p.drawLine(QPointF(6.5, 12.5), QPointF(11.5, 12.5));
        break;
    case LineIcon::Check:
        p.drawPolyline(QPolygonF({QPointF(3.5, 9.5), QPointF(7.5, 13.5), QPointF(14.5, 5)}));
        break;
    case LineIcon::Desktop:
        p.drawRoundedRect(QRectF(2, 3, 14, 9.5), 1, 1);
        p.drawLine(QPointF(9, 12.5), QPointF(9, 15));
        p.drawLine(QPointF(5.5, 15.5), QPointF(12.5, 15.5));
        break;
    case LineIcon::Sparkle: {
        // A four-pointed star with a small one beside it.
        QPainterPath star;
        star.moveTo(8, 2);
        star.quadTo(8.6, 7.4, 14, 8);
        star.quadTo(8.6, 8.6, 8, 14);
        star.quadTo(7.4, 8.6, 2, 8);
        star.quadTo(7.4, 7.4, 8, 2);
        p.drawPath(star);
        p.drawLine(QPointF(14, 12), QPointF(14, 16));
        p.drawLine(QPointF(12, 14), QPointF(16, 14));
        break;
    }
    case LineIcon::Link:
    case LineIcon::LinkOff:
    case LineIcon::AddLink: {
        // Two chain halves at 45 degrees; broken, they stand apart.
        const bool broken = kind == LineIcon::LinkOff;
        p.save();
        p.translate(kind == LineIcon::AddLink ? 7.5 : 9, 9);
        p.rotate(-45);
        const qreal apart = broken ? 2.5 : 0;
        p.drawRoundedRect(QRectF(-7.5 - apart, -2.75, 8.5, 5.5), 2.75, 2.75);
        p.drawRoundedRect(QRectF(-1 + apart, -2.75, 8.5, 5.5), 2.75, 2.75);
        if (!broken)
            p.drawLine(QPointF(-3, 0), QPointF(3, 0));
        p.restore();
        if (broken) {
            p.drawLine(QPointF(3, 3), QPointF(5, 5));
            p.drawLine(QPointF(15, 15), QPointF(13, 13));
        }
        if (kind == LineIcon::AddLink) {
            p.drawLine(QPointF(14.5, 11), QPointF(14.5, 17));
            p.drawLine(QPointF(11.5, 14), QPointF(17.5, 14));
        }
        break;
    }
    case LineIcon::Cube:
        p.drawPolygon(QPolygonF({QPointF(9, 2), QPointF(15.5, 5.5), QPointF(15.5, 12.5), QPointF(9, 16),
                                 QPointF(2.5, 12.5), QPointF(2.5, 5.5)}));
        p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(9, 9), QPointF(15.5, 5.5)}));
        p.drawLine(QPointF(9, 9), QPointF(9, 16));
        break;
    case LineIcon::Architecture:
        // A pair of compasses.
        p.drawEllipse(QPointF(9, 3.5), 1.5, 1.5);
        p.drawLine(QPointF(8.2, 4.8), QPointF(4, 15.5));
        p.drawLine(QPointF(9.8, 4.8), QPointF(14, 15.5));
        p.drawArc(QRectF(4, 6, 10, 8), 200 * 16, 140 * 16);
        break;
    case LineIcon::House:
        p.drawPolyline(QPolygonF({QPointF(2, 8.5), QPointF(8, 3), QPointF(14, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(3.5, 15), QPointF(12.5, 15), QPointF(12.5, 7.5)}));
        p.drawRect(QRectF(6.5, 10.5, 3, 4.5));
        p.drawRect(QRectF(13.5, 10, 3, 5));
        break;
    case LineIcon::Code:
        p.drawPolyline(QPolygonF({QPointF(6, 5), QPointF(2.5, 9), QPointF(6, 13)}));
        p.drawPolyline(QPolygonF({QPointF(12, 5), QPointF(15.5, 9), QPointF(12, 13)}));
        p.drawLine(QPointF(10, 4), QPointF(8, 14));
        break;
    case LineIcon::Terminal:
        p.drawRoundedRect(QRectF(2, 3, 14, 12), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(7.5, 9), QPointF(5, 11)}));
        p.drawLine(QPointF(9, 11.5), QPointF(13, 11.5));
        break;
    case LineIcon::Folder:
    case LineIcon::NewFolder:
    case LineIcon::FolderOff:
        p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(7, 4), QPointF(8.5, 5.5), QPointF(16, 5.5), QPointF(16, 14.5),
                                 QPointF(2, 14.5)}));
        if (kind == LineIcon::NewFolder) {
            p.drawLine(QPointF(9, 8), QPointF(9, 12.5));
            p.drawLine(QPointF(6.75, 10.25), QPointF(11.25, 10.25));
        }
        if (kind == LineIcon::FolderOff)
            p.drawLine(QPointF(2, 2.5), QPointF(16, 16));
        break;
    case LineIcon::OpenInNew:
        p.drawPolyline(QPolygonF({QPointF(8, 3.5), QPointF(3.5, 3.5), QPointF(3.5, 14.5), QPointF(14.5, 14.5),
                                  QPointF(14.5, 10)}));
        p.drawPolyline(QPolygonF({QPointF(10.5, 3), QPointF(15, 3), QPointF(15, 7.5)}));
        p.drawLine(QPointF(15, 3), QPointF(8.5, 9.5));
        break;
    case LineIcon::Warning:
        p.drawPolygon(QPolygonF({QPointF(9, 2.5), QPointF(16.5, 15.5), QPointF(1.5, 15.5)}));
        p.drawLine(QPointF(9, 7), QPointF(9, 11));
        p.drawPoint(QPointF(9, 13.25));
        break;
    case LineIcon::Error:
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        p.drawLine(QPointF(9, 5.5), QPointF(9, 10));
        p.drawPoint(QPointF(9, 12.5));
        break;
    case LineIcon::Update:
        // A circling arrow around a downward one.
        p.drawArc(QRectF(2.5, 2.5, 13, 13), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(12.4, 1.8), QPointF(12.4, 4.6), QPointF(9.6, 4.6)}));
        p.drawLine(QPointF(9, 6), QPointF(9, 12));
        p.drawPolyline(QPolygonF({QPointF(6.8, 9.8), QPointF(9, 12), QPointF(11.2, 9.8)}));
        break;
    case LineIcon::Wrench: {
        // An open-ended spanner lying from the lower left to the upper right.
        QPainterPath head;
        head.moveTo(11.2, 3.2);
        head.arcTo(QRectF(9.5, 2.5, 6, 6), 160, -250);
        head.lineTo(13.2, 6.8);
        head.lineTo(11.2, 4.8);
        head.closeSubpath();
        p.drawPath(head);
        p.drawLine(QPointF(10.8, 7.2), QPointF(3.6, 14.4));
        break;
    }
    case LineIcon::Shield: {
        QPainterPath shield;
        shield.moveTo(9, 2.5);
        shield.lineTo(14.5, 4.5);
        shield.lineTo(14.5, 8.5);
        shield.cubicTo(14.5, 12, 12, 14.5, 9, 15.5);
        shield.cubicTo(6, 14.5, 3.5, 12, 3.5, 8.5);
        shield.lineTo(3.5, 4.5);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPolyline(QPolygonF({QPointF(6.5, 9), QPointF(8.3, 10.8), QPointF(11.5, 7.2)}));
        break;
    }
    case LineIcon::Computer:
        // A laptop: the screen over a base wider than it, so that it differs from the monitor.
        p.drawRoundedRect(QRectF(3.5, 4, 11, 8), 1, 1);
        p.drawLine(QPointF(1.5, 14.5), QPointF(16.5, 14.5));
        break;
    case LineIcon::Info:
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        p.drawLine(QPointF(9, 8.5), QPointF(9, 12.5));
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(9, 5.9), 0.9, 0.9);
        break;
    case LineIcon::Person:
        p.drawEllipse(QPointF(9, 6), 3, 3);
        {
            QPainterPath shoulders;
            shoulders.moveTo(3.5, 15.5);
            shoulders.cubicTo(3.5, 10.5, 14.5, 10.5, 14.5, 15.5);
            p.drawPath(shoulders);
        }
        break;
    case LineIcon::Palette:
        // A painter's palette: a disc with its thumb hole and three dabs of paint.
        p.drawArc(QRectF(2.5, 2.5, 13, 13), -20 * 16, 290 * 16);
        p.drawArc(QRectF(10, 10, 5, 5), 90 * 16, 200 * 16);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(6, 8), 1.1, 1.1);
        p.drawEllipse(QPointF(9, 5.5), 1.1, 1.1);
        p.drawEllipse(QPointF(12, 7.5), 1.1, 1.1);
        break;
    case LineIcon::Key:
        p.drawEllipse(QPointF(5.5, 9), 3, 3);
        p.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
        p.drawLine(QPointF(13, 9), QPointF(13, 11.5));
        p.drawLine(QPointF(15.5, 9), QPointF(15.5, 12));
        break;
    case LineIcon::Logout:
        // A door frame left behind by an arrow.
        p.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(3.5, 3), QPointF(3.5, 15), QPointF(8, 15)}));
        p.drawLine(QPointF(7, 9), QPointF(15.5, 9));
        p.drawPolyline(QPolygonF({QPointF(12.5, 6), QPointF(15.5, 9), QPointF(12.5, 12)}));
        break;
    case LineIcon::ChevronRight:
        p.drawPolyline(QPolygonF({QPointF(7, 5), QPointF(11, 9), QPointF(7, 13)}));
        break;
    case LineIcon::ChevronLeft:
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(7, 9), QPointF(11, 13)}));
        break;
    case LineIcon::BrightnessAuto:
        p.drawEllipse(QPointF(9, 9), 6.5, 6.5);
        p.drawPolyline(QPolygonF({QPointF(6.6, 12.3), QPointF(9, 5.7), QPointF(11.4, 12.3)}));
        p.drawLine(QPointF(7.5, 10.1), QPointF(10.5, 10.1));
        break;
    case LineIcon::LightMode:
        p.drawEllipse(QPointF(9, 9), 3, 3);
        for (int ray = 0; ray < 8; ++ray) {
            const QLineF line = QLineF::fromPolar(7, ray * 45).translated(9, 9);
            p.drawLine(QLineF::fromPolar(5.2, ray * 45).translated(9, 9).p2(), line.p2());
        }
        break;
    case LineIcon::DarkMode: {
        QPainterPath disc;
        disc.addEllipse(QRectF(2.5, 3, 12.5, 12.5));
        QPainterPath bite;
        bite.addEllipse(QRectF(7, 0.5, 11, 11));
        p.drawPath(disc.subtracted(bite));
        break;
    }
    case LineIcon::ChevronDown:
        p.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(9, 11), QPointF(13, 7)}));
        break;
    case LineIcon::ChevronUp:
        p.drawPolyline(QPolygonF({QPointF(5, 11), QPointF(9, 7), QPointF(13, 11)}));
        break;
    case LineIcon::Refresh:
        p.drawArc(QRectF(3.5, 3.5, 11, 11), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(11.2, 2.6), QPointF(12.3, 5.3), QPointF(9.5, 6.2)}));
        break;
    case LineIcon::ImageOff:
        // A picture crossed out.
        p.drawPolyline(QPolygonF({QPointF(14.5, 11.5), QPointF(14.5, 3.5), QPointF(6.5, 3.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(3.5, 14.5), QPointF(11.5, 14.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 12.5), QPointF(6.5, 9.5), QPointF(9, 12)}));
        p.drawLine(QPointF(2.5, 2.5), QPointF(15.5, 15.5));
        break;
    case LineIcon::Copy:
        p.drawRect(QRectF(6, 6, 8, 9));
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(4, 3.5), QPointF(11, 3.5)}));
        break;
    case LineIcon::Download:
        p.drawLine(QPointF(9, 3), QPointF(9, 11.5));
        p.drawPolyline(QPolygonF({QPointF(5.5, 8), QPointF(9, 11.5), QPointF(12.5, 8)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 12.5), QPointF(3.5, 15), QPointF(14.5, 15), QPointF(14.5, 12.5)}));
        break;
    case LineIcon::Speaker: {
        p.drawPolygon(QPolygonF({QPointF(2.5, 7), QPointF(5.5, 7), QPointF(9.5, 3.5), QPointF(9.5, 14.5),
                                 QPointF(5.5, 11), QPointF(2.5, 11)}));
        p.drawArc(QRectF(8.5, 6, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 3.5, 8, 11), -60 * 16, 120 * 16);
        break;
    }
    case LineIcon::Image:
        p.drawRoundedRect(QRectF(2.5, 3.5, 13, 11), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(7, 8.5), QPointF(10, 11.5), QPointF(12, 9.5),
                                  QPointF(15, 12.5)}));
        p.drawEllipse(QPointF(11.5, 6.5), 1.1, 1.1);
        break;
    case LineIcon::TrendingUp:
        p.drawPolyline(QPolygonF({QPointF(2.5, 13.5), QPointF(7, 9), QPointF(10, 12), QPointF(15.5, 5.5)}));
        p.drawPolyline(QPolygonF({QPointF(11, 5.5), QPointF(15.5, 5.5), QPointF(15.5, 10)}));
        break;
    case LineIcon::Branch:
        // A trunk with a branch that leaves it and points up and to the end side.
        p.drawLine(QPointF(6, 15.5), QPointF(6, 3));
        p.drawPolyline(QPolygonF({QPointF(3.5, 5.5), QPointF(6, 3), QPointF(8.5, 5.5)}));
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(13.5, 5)}));
        p.drawPolyline(QPolygonF({QPointF(10, 4.5), QPointF(13.5, 5), QPointF(13, 8.5)}));
        break;
    case LineIcon::Undo: {
        QPainterPath back;
        back.moveTo(4, 7);
        back.lineTo(11, 7);
        back.cubicTo(13.8, 7, 15.5, 9, 15.5, 11);
        back.cubicTo(15.5, 13.2, 13.8, 15, 11, 15);
        back.lineTo(7, 15);
        p.drawPath(back);
        p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(4, 7), QPointF(7, 10)}));
        break;
    }
    case LineIcon::Pencil:
        p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(3.6, 11.8), QPointF(11.8, 3.6), QPointF(14.4, 6.2),
                                 QPointF(6.2, 14.4)}));
        p.drawLine(QPointF(10.2, 5.2), QPointF(12.8, 7.8));
        break;
    case LineIcon::Hub: {
        const QPointF centre(9, 9);
        const QPointF nodes[] = {{9, 3}, {14.2, 12}, {3.8, 12}};
        for (const QPointF &n : nodes) {
            p.drawLine(centre, n);
            p.drawEllipse(n, 1.8, 1.8);
        }
        p.setBrush(colour);
        p.drawEllipse(centre, 2, 2);
        break;
    }
    case LineIcon::Bulb: {
        QPainterPath bulb;
        bulb.moveTo(6.8, 12);
        bulb.cubicTo(6.8, 10, 4, 9, 4, 6.5);
        bulb.cubicTo(4, 3.7, 6.2, 2, 9, 2);
        bulb.cubicTo(11.8, 2, 14, 3.7, 14, 6.5);
        bulb.cubicTo(14, 9, 11.2, 10, 11.2, 12);
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(QPointF(7, 14.2), QPointF(11, 14.2));
        p.drawLine(QPointF(7.8, 16.2), QPointF(10.2, 16.2));
        break;
    }
    case LineIcon::ArrowNorthWest:
        p.drawLine(QPointF(14, 14), QPointF(4.5, 4.5));
        p.drawPolyline(QPolygonF({QPointF(4.5, 11), QPointF(4.5, 4.5), QPointF(11, 4.5)}));
        break;
    case LineIcon::ArrowDown:
        p.drawLine(QPointF(9, 3), QPointF(9, 15));
        p.drawPolyline(QPolygonF({QPointF(4, 10), QPointF(9, 15), QPointF(14, 10)}));
        break;
    case LineIcon::Add:
        p.drawLine(QPointF(9, 3.5), QPointF(9, 14.5));
        p.drawLine(QPointF(3.5, 9), QPointF(14.5, 9));
        break;
    case LineIcon::Bin:
        p.drawLine(QPointF(3, 5), QPointF(15, 5));
        p.drawPolyline(QPolygonF({QPointF(7, 5), QPointF(7, 3), QPointF(11, 3), QPointF(11, 5)}));
        p.drawPolyline(QPolygonF({QPointF(4.5, 5), QPointF(5.5, 15.5), QPointF(12.5, 15.5), QPointF(13.5, 5)}));
        p.drawLine(QPointF(7.5, 8), QPointF(7.75, 13));
        p.drawLine(QPointF(10.5, 8), QPointF(10.25, 13));
        break;
    case LineIcon::Chat:
    case LineIcon::NewChat: {
        // A speech bubble with its tail at the bottom left; the new chat's carries a plus.
        QPainterPath bubble;
        bubble.moveTo(4.5, 3);
        bubble.lineTo(13.5, 3);
        bubble.quadTo(15.5, 3, 15.5, 5);
        bubble.lineTo(15.5, 10.5);
        bubble.quadTo(15.5, 12.5, 13.5, 12.5);
        bubble.lineTo(7.5, 12.5);
        bubble.lineTo(4, 15.5);
        bubble.lineTo(4.5, 12.5);
        bubble.quadTo(2.5, 12.5, 2.5, 10.5);
        bubble.lineTo(2.5, 5);
        bubble.quadTo(2.5, 3, 4.5, 3);
        p.drawPath(bubble);
        if (kind == LineIcon::NewChat) {
            p.drawLine(QPointF(9, 5.5), QPointF(9, 10));
            p.drawLine(QPointF(6.75, 7.75), QPointF(11.25, 7.75));
        }
        break;
    }
    case LineIcon::Upload:
        p.drawLine(QPointF(9, 12), QPointF(9, 3));
        p.drawPolyline(QPolygonF({QPointF(5.5, 6.5), QPointF(9, 3), QPointF(12.5, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(3, 11.5), QPointF(3, 15), QPointF(15, 15), QPointF(15, 11.5)}));
        break;
    case LineIcon::Search:
        p.drawEllipse(QPointF(7.75, 7.75), 4.75, 4.75);
        p.drawLine(QPointF(11.25, 11.25), QPointF(15.25, 15.25));
        break;
    case LineIcon::Sort:
        p.drawLine(QPointF(3, 5), QPointF(15, 5));
        p.drawLine(QPointF(3, 9), QPointF(12, 9));
        p.drawLine(QPointF(3, 13), QPointF(9, 13));
        break;
    case LineIcon::MoreHoriz:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const qreal x : {4.0, 9.0, 14.0})
            p.drawEllipse(QPointF(x, 9), 1.6, 1.6);
        break;
    case LineIcon::Pin:
    case LineIcon::PinFilled: {
        // A push pin: the head over a flared collar, and the needle below.
        const QPolygonF head({QPointF(6, 2.5), QPointF(12, 2.5), QPointF(11, 3.5), QPointF(11, 7.5),
                              QPointF(13.5, 10.5), QPointF(4.5, 10.5), QPointF(7, 7.5), QPointF(7, 3.5)});
        if (kind == LineIcon::PinFilled)
            p.setBrush(colour);
        p.drawPolygon(head);
        p.drawLine(QPointF(9, 10.5), QPointF(9, 15.5));
        break;
    }
    case LineIcon::Archive:
    case LineIcon::Unarchive:
        // A box with its lid; the archive's has a handle, the unarchive's an arrow out of it.
        p.drawRect(QRectF(2.5, 3, 13, 3.5));
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(3.5, 15), QPointF(14.5, 15), QPointF(14.5, 6.5)}));
        if (kind == LineIcon::Archive) {
            p.drawLine(QPointF(7, 9.5), QPointF(11, 9.5));
        } else {
            p.drawLine(QPointF(9, 13), QPointF(9, 8.5));
            p.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(9, 8.5), QPointF(11, 10.5)}));
        }
        break;
    case LineIcon::WebOff:
        // A browser window with its title bar, crossed out.
        p.drawRoundedRect(QRectF(2.5, 3.5, 13, 11), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 6.5), QPointF(15.5, 6.5));
        p.drawLine(QPointF(2, 2), QPointF(16, 16));
        break;
    case LineIcon::ChevronEnd:
        p.drawPolyline(QPolygonF({QPointF(7, 5), QPointF(11, 9), QPointF(7, 13)}));
        break;
    case LineIcon::Sidebar:
        // A window with its left column set apart.
        p.drawRoundedRect(QRectF(2.5, 3.5, 13, 11), 1.5, 1.5);
        p.drawLine(QPointF(7, 3.5), QPointF(7, 14.5));
        break;
    case LineIcon::Settings: {
        // A cog: a ring with eight short teeth.
        p.drawEllipse(QPointF(9, 9), 2.2, 2.2);
        p.drawEllipse(QPointF(9, 9), 5, 5);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 3.14159265358979 / 4;
            p.drawLine(QPointF(9 + 5 * std::cos(a), 9 + 5 * std::sin(a)),
                       QPointF(9 + 7 * std::cos(a), 9 + 7 * std::sin(a)));
        }
        break;
    }
    }
    p.restore();
}

QIcon lineIcon(LineIcon kind, const QColor &colour, int size)
{
    QPixmap pm(QSize(size * 2, size * 2));
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintLineIcon(p, kind, QRectF(0, 0, size, size), colour);
    return QIcon(pm);
}

} // namespace lumaroq
