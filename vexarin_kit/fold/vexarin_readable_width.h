#pragma once

#include <QMargins>
#include <QMarginsF>
#include <QWidget>

// Keeps a column of text readable on wide windows: its content is at most 720 logical pixels wide
// and centred, with the given padding around it.
class VexarinReadableWidth : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal maxWidth = 720;

    // The readable insets are taken of the box's width less widthReduction (the part of the width
    // that the caller keeps for something else).
    explicit VexarinReadableWidth(QWidget *content, QMargins padding = {}, int widthReduction = 0,
                                  QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

    // Equal side insets of max(0, (width - 720) / 2); an infinite or undefined width gives none.
    static QMarginsF insetsFor(qreal width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMargins();

    QWidget *m_content = nullptr;
    QMargins m_padding;
    int m_widthReduction = 0;
};
