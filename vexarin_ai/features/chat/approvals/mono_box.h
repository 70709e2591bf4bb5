#pragma once

#include <QFrame>
#include <QTextEdit>

class QScrollArea;

namespace lumaroq {

// The code box of the approval views: a fill of the highest surface container in the house cut (8),
// 12 of inner space, at most 320 high and scrolling when taller, scrolling sideways when wider. The text
// inside is the one stop of the keyboard: the box follows its cursor and shows the focus ring while the
// keyboard is in it.
class MonoBox : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxHeight = 320;
    static constexpr int padding = 12;

    explicit MonoBox(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the height of the content, up to the limit, with room for a sideways bar when needed.
    void refit();

    QWidget *m_child;
    QScrollArea *m_scroll;
};

// Selectable text that takes the size of its unwrapped lines instead of scrolling itself, for a
// MonoBox to scroll. Monospace by default: "JetBrains Mono", 14, weight 400, line height 1.5.
class MonoText : public QTextEdit {
    Q_OBJECT
public:
    explicit MonoText(QWidget *parent = nullptr);

    // The monospace style of the approval views.
    static QFont monoFont();
    static constexpr qreal lineHeight = 1.5;

    // Plain text in one colour, each line at the house line height.
    void setMonoText(const QString &text, const QColor &colour);
    // Fits the widget to the document after its content changed, and puts the text cursor at its start (filling
    // the document carries it to the end).
    void fitToContent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace lumaroq
