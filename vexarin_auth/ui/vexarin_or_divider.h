#pragma once

#include <QWidget>

class VexarinAuthLocalizations;

// A rule on each side of the word "or", with space above and below: the line between an account
// form and its social sign-in buttons.
class VexarinOrDivider : public QWidget {
    Q_OBJECT
public:
    explicit VexarinOrDivider(const VexarinAuthLocalizations &texts, QWidget *parent = nullptr);

    QString word() const { return m_word; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont wordFont() const;

    QString m_word;
};
