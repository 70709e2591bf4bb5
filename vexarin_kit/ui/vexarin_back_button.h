#pragma once

#include <QColor>
#include <QToolButton>

#include <optional>

// The house back button of page headers: a flat 40 × 40 button with a line arrow of 24 that points
// to where the reading starts (left, or right in a right-to-left page). The arrow takes the given
// colour, or the palette's button text colour when none is set, and is redrawn when the palette or
// the direction changes. What a click does is the page's business.
class VexarinBackButton : public QToolButton {
public:
    static constexpr int side = 40;
    static constexpr int arrowSize = 24;

    explicit VexarinBackButton(QWidget *parent = nullptr);

    void setArrowColor(std::optional<QColor> color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateArrow();

    std::optional<QColor> m_color;
};

// The arrow alone, for places that draw their own button.
QIcon vexarinBackArrow(const QColor &color, bool rightToLeft, int size = VexarinBackButton::arrowSize);
