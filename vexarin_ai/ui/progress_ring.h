#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace lumaroq {

// A small turning arc for work in progress, in the primary colour unless given one. It turns only
// while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int size, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setStrokeWidth(qreal width);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_turn;
    qreal m_angle = 0;
    QColor m_colour;
    qreal m_stroke = 2.5;
};

} // namespace lumaroq
