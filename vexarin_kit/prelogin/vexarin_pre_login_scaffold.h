#pragma once

#include <QWidget>

class DuoMediaQuery;
class QScrollArea;
class VexarinHingeSafeArea;

// The frame of every page shown before sign-in: a column at most `maxWidth` wide, centred, that
// scrolls, with 24 logical pixels beside it, 72 above and 96 below.
class VexarinPreLoginScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultMaxWidth = 420;
    static constexpr int sideSpace = 24;
    static constexpr int topSpace = 72;
    static constexpr int bottomSpace = 96;

    // Takes ownership of the content. On a folding screen opened like a book (the posture query may
    // be null) the column goes to the larger side of the hinge.
    explicit VexarinPreLoginScaffold(QWidget *child, const DuoMediaQuery *posture = nullptr,
                                     int maxWidth = defaultMaxWidth, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    int maxWidth() const { return m_maxWidth; }
    QScrollArea *scrollArea() const { return m_scroll; }
    VexarinHingeSafeArea *hingeSafeArea() const { return m_safeArea; }

private:
    QWidget *m_child;
    int m_maxWidth;
    QScrollArea *m_scroll;
    VexarinHingeSafeArea *m_safeArea;
};
