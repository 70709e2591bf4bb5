#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The head of a pre-login page: the product's mark centred in a house-shaped coloured tile, and a
// title under it.
class VexarinAppMarkHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal tileCut = 14;
    static constexpr int titleSpace = 16;

    // Takes ownership of the mark.
    VexarinAppMarkHeader(QWidget *mark, const QColor &color, const QString &title, int size = 56,
                         QWidget *parent = nullptr);

    QWidget *mark() const { return m_mark; }
    QColor color() const { return m_color; }
    int tileSize() const { return m_size; }
    QLabel *titleLabel() const { return m_title; }
    QWidget *tile() const { return m_tile; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTitleFont();

    QWidget *m_mark;
    QColor m_color;
    int m_size;
    QWidget *m_tile;
    QLabel *m_title;
};
