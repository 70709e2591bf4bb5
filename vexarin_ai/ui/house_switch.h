#pragma once

#include <QAbstractButton>
#include <QIcon>

class QLabel;

namespace lumaroq {

// An on/off switch in the house colours: a track with a round thumb that sits right when on.
// Clicking or Space toggles it; toggled() reports the new state.
class HouseSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit HouseSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A settings row: an icon, a title with a subtitle below it, and a switch at the end, named by the
// title. The switch carries the row's key; a click on the texts toggles it too.
class HouseSwitchRow : public QWidget {
    Q_OBJECT
public:
    HouseSwitchRow(const QString &key, const QPixmap &icon, const QString &title, const QString &subtitle,
                   bool on, QWidget *parent = nullptr);

    HouseSwitch *toggle() const { return m_switch; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    HouseSwitch *m_switch;
    QLabel *m_subtitle;
};

} // namespace lumaroq
