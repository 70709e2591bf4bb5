#pragma once

#include "vexarin_kit/ui/vexarin_dialog.h"

#include <optional>

// A house-shaped modal sheet: a dialog whose panel rises from the window's bottom edge, as wide as
// the window up to maxWidth and centred. It is as tall as its content, at most the window's height
// less the inset, unless a fixed fraction of the window's height is set. The content brings its own
// margins (the panel has none).
class VexarinSheet : public VexarinDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 640;

    explicit VexarinSheet(QWidget *parent);

    // A fraction of the window's height (0 < f <= 1) that the sheet always takes, or none to follow
    // the content.
    std::optional<qreal> heightFraction() const { return m_heightFraction; }
    void setHeightFraction(std::optional<qreal> fraction);

protected:
    QRect panelGeometry(const QRect &bounds) const override;

private:
    std::optional<qreal> m_heightFraction;
};
