#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace lumaroq {

// An indeterminate circular progress indicator: a turning arc in the primary colour (or the one
// given), of a fixed diameter and stroke. It turns only while shown.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int diameter = 36, qreal stroke = 4, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_stroke;
    std::optional<QColor> m_colour;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace lumaroq
