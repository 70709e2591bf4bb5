#pragma once

#include <QAbstractButton>
#include <QIcon>

class QLabel;

namespace lumaroq {

// An on/off switch in the house colours: a track with a round thumb that sits at the row's end when
// on (the right, or the left in a right-to-left window). Clicking or Space toggles it; toggled()
// reports the new state.
//
// A switch whose change is being saved is held rather than disabled: it looks and reads disabled and
// takes no change (by click, key or a reader's action), but it keeps the keyboard focus, which a
// disabled widget loses to nothing, so that the keys after Space still reach the page.
class HouseSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit HouseSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void setHeld(bool held);
    bool isHeld() const { return m_held; }

    // Where the thumb is drawn for the present state and direction, in the switch's own coordinates.
    QRectF thumbRect() const;

protected:
    void nextCheckState() override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_held = false;
};

// A settings row: an icon, a title with a subtitle below it, and a switch at the end, named by the
// title. The switch carries the row's key; a click on the texts toggles it too. Holding the row holds
// its switch and greys its texts.
class HouseSwitchRow : public QWidget {
    Q_OBJECT
public:
    HouseSwitchRow(const QString &key, const QPixmap &icon, const QString &title, const QString &subtitle,
                   bool on, QWidget *parent = nullptr);

    HouseSwitch *toggle() const { return m_switch; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    void setHeld(bool held);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    HouseSwitch *m_switch;
    QLabel *m_picture = nullptr;
    QLabel *m_heading;
    QLabel *m_subtitle;
};

} // namespace lumaroq
