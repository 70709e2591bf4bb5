#pragma once

#include <QColor>
#include <QWidget>

// The account provider's small emblem: four interlocking pieces, two in the accent blue and two in
// the text colour of the brightness (white on dark, near-black on light).
class VexarinMark : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal designWidth = 101.67;
    static constexpr qreal designHeight = 100;
    static constexpr QRgb lightColour = 0xFF0F172A;

    explicit VexarinMark(int size = 16, QWidget *parent = nullptr);

    int markSize() const { return m_size; }
    // The colour of the two plain pieces, from the brightness of the widget's palette.
    QColor emblemColor() const;
    static QColor accentColor();

    // Paints the emblem scaled by width / 101.67 on both axes from the box's top-left corner.
    static void paint(QPainter *painter, const QRectF &box, const QColor &emblem);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_size;
    QColor m_painted;
};
