#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace lumaroq {

// A tappable one-line row, 36 high: an 18-pixel icon in the secondary text colour, the label cut
// with an ellipsis, and an optional trailing icon. Hover, press and keyboard focus show as ink in
// the house shape (cut 8). Muted rows draw the label in the secondary text colour too.
class ProjectRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 36;

    ProjectRow(const QString &label, LineIcon icon, std::function<void()> onTap, bool muted = false,
               std::optional<LineIcon> trailing = std::nullopt, QWidget *parent = nullptr);

    QString label() const { return text(); }
    bool muted() const { return m_muted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineIcon m_icon;
    std::optional<LineIcon> m_trailing;
    bool m_muted;
};

} // namespace lumaroq
