#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace lumaroq {

// The product's logo, painted: a speech bubble with two bevelled corners and a blue arrow inside,
// in a square of `size` logical pixels.
class ProductMark : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal designWidth = 651;
    static constexpr qreal designHeight = 654;
    static constexpr QRgb accentColour = 0xFF3087CE;
    static constexpr QRgb fallbackColour = 0xFF0B0D0F;

    // Without a colour the body takes the ambient text colour (the palette's window text).
    explicit ProductMark(qreal size, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }
    const std::optional<QColor> &color() const { return m_color; }
    void setColor(std::optional<QColor> color);

    // The colour the body is painted in now.
    QColor bodyColor() const;

    QSize sizeHint() const override;

    // Paints the mark into a box: scaled to its shorter side, top edge on the box's top, centred
    // horizontally.
    static void paint(QPainter *painter, const QRectF &box, const QColor &body);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal m_size;
    std::optional<QColor> m_color;
    QColor m_painted;
};

} // namespace lumaroq
