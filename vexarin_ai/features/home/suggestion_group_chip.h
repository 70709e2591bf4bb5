#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QAbstractButton>

namespace lumaroq {

// One suggestion group on the empty home: its icon and title in a 36-high chip of the house shape
// (cut 8). Selected: a primary border over a faint primary fill; hovered: the border at half
// strength; else the outline-variant border on the surface colour.
class SuggestionGroupChip : public QAbstractButton {
    Q_OBJECT
public:
    SuggestionGroupChip(LineIcon icon, const QString &title, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    bool hovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    LineIcon m_icon;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace lumaroq
