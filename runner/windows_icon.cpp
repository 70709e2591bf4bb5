// Draws the program's icon for the Windows executable: the product mark at every size the icon group
// holds, 32 bits a pixel, each image stored as PNG in one .ico file.
// Usage: lumaroq_windows_icon OUT.ico
#include "vexarin_ai/ui/product_mark.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdio>

namespace {

QByteArray drawn(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark is a little taller than wide: a margin keeps it whole at the small sizes.
    const qreal margin = size / 32.0;
    lumaroq::ProductMark::paint(&painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin),
                                QColor(lumaroq::ProductMark::accentColour));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

void put16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.ico\n", argv[0]);
        return 2;
    }
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (const int size : sizes)
        images.append(drawn(size));

    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1); // an icon
    put16(ico, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // 256 is written as 0.
        ico.append(char(sizes[i] & 0xff));
        ico.append(char(sizes[i] & 0xff));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        put16(ico, 1);  // planes
        put16(ico, 32); // bits a pixel
        put32(ico, quint32(images[i].size()));
        put32(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        ico.append(image);

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
