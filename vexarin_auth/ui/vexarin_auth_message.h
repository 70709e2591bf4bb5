#pragma once

#include <QWidget>

class QLabel;

// A banner on an account page: an icon of 20 at its start and the text beside it, wrapping. An
// error banner takes the error-container colours and an outlined error icon; an information
// banner the secondary-container colours and an outlined check circle. Shaped by the house cut 8.
// Every new text is announced to assistive technology as an alert, so that it is read out.
class VexarinAuthMessage : public QWidget {
    Q_OBJECT
public:
    explicit VexarinAuthMessage(const QString &text = {}, bool isError = true, QWidget *parent = nullptr);

    QString text() const;
    bool isError() const { return m_isError; }
    void setMessage(const QString &text, bool isError);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColours();
    void applyMargins();
    void announce();

    QLabel *m_label;
    bool m_isError;
};
