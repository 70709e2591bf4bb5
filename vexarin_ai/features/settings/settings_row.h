#pragma once

#include "vexarin_ai/ui/line_icons.h"

#include <QAbstractButton>

#include <optional>

namespace lumaroq {

// One row of a settings card: an icon, a title and an optional subtitle under it (wrapped), and
// optionally a chevron at the end. Painted whole from the current theme, so that a theme switch
// recolours it without a rebuild. A tappable row highlights under the mouse and takes focus; a
// plain row (the profile) is only a picture of its texts.
class SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { normal, error };

    SettingsRow(const QString &key, LineIcon icon, const QString &title, const QString &subtitle = {},
                QWidget *parent = nullptr);

    const QString &subtitle() const { return m_subtitle; }
    void setTone(Tone tone);
    void setChevron(bool on);
    // False: no hover, no focus, no pointer; clicks still report but nobody listens.
    void setTappable(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidthFor(int width) const;
    QFont titleFont() const;
    QFont subtitleFont() const;

    LineIcon m_icon;
    QString m_subtitle;
    Tone m_tone = Tone::normal;
    bool m_chevron = false;
    bool m_tappable = true;
};

} // namespace lumaroq
