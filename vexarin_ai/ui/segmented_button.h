#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace lumaroq {

// A row of segments of which exactly one is selected, in the house shape: one outline with two
// opposite corners cut, thin dividers between the segments, the selected one filled. Each segment
// shows an icon and a label; the selected one draws no check mark.
//
// Choosing the segment that is already selected does nothing; choosing another reports it through
// chosen() and leaves the selection to the owner (setSelected), which follows the value it shows.
// The segments are exclusive: a reader meets them as radio buttons, Tab stops at the selected one and
// the arrow keys choose among them.
//
// Key texts: the button's key, and per segment the key given with it.
class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString key;
        LineIcon icon;
        QString label;
    };

    SegmentedButton(const QString &key, QList<Segment> segments, int selected = 0, QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    int count() const { return int(m_buttons.size()); }
    QAbstractButton *segment(int index) const { return m_buttons.value(index); }

    QSize sizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class SegmentButton;
    void place();
    QPainterPath outline() const;

    QList<QAbstractButton *> m_buttons;
    int m_selected;
};

} // namespace lumaroq
