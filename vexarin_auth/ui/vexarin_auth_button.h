#pragma once

#include <QPushButton>

class QVariantAnimation;

// A button of the account theme (VexarinAuthTheme::of, read at paint time): filled, outlined or
// text, in the house shape, with a veil on hover and press and a ring for keyboard focus. While
// busy it is disabled and shows a small spinner (20 × 20, stroke 2) in place of its label.
// Destructive filled buttons take the error colours. The account screens build every button of
// theirs from this one.
class VexarinAuthButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { filled, outlined, text };

    explicit VexarinAuthButton(const QString &label, Kind kind = Kind::filled, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool destructive() const { return m_destructive; }
    void setDestructive(bool on);
    // Where the spinner's arc starts, in degrees; it turns while busy.
    qreal spinnerAngle() const { return m_angle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Draws what stands on the button when it is not busy: by default the label, elided.
    virtual void paintContent(QPainter &painter, const QRectF &box, const QColor &content);

private:
    QColor background(bool enabled) const;
    QColor foreground(bool enabled) const;

    Kind m_kind;
    bool m_busy = false;
    bool m_destructive = false;
    qreal m_angle = 0;
    QVariantAnimation *m_spin = nullptr;
};
