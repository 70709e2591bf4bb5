#pragma once

#include <QWidget>

class VexarinAuthLocalizations;

// "Vexarin Accounts" at the end of an account page's header row: the provider's emblem at 16, a
// gap of 6 and the word in the small label style (semibold, letter spacing 0.4, muted), on one
// line, cut with an ellipsis when the row is too narrow. It is one element for assistive
// technology, labelled with the whole text.
class VexarinAccountsMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int emblemSize = 16;
    static constexpr int gap = 6;

    explicit VexarinAccountsMark(const VexarinAuthLocalizations &texts, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The text as it is painted at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_text;
};
