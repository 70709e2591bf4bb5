#pragma once

#include <QWidget>

namespace lumaroq {

// A text on one line, cut with an ellipsis when the room is too narrow; text() is the whole text
// and the tooltip shows it when it is cut. Colours: the palette's WindowText.
class OneLineLabel : public QWidget {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString &text = {}, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The text as painted at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTip();

    QString m_text;
};

} // namespace lumaroq
