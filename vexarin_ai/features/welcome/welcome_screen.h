#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace lumaroq {

class MeController;

// The first-run page: the product mark, a welcome, the balance the account has and what it pays for,
// and the offer to connect the maker's other products. The amount follows the account summary as it
// arrives; it is shown only once it is known.
//
// Key texts: "welcome-balance", "welcome-connect", "welcome-start".
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    WelcomeScreen(MeController &me, std::function<void()> onStart, std::function<void()> onConnect,
                  QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showBalance();

    MeController &m_me;
    QLabel *m_balance;
    QWidget *m_balanceCard;
    QWidget *m_column;
    QScrollArea *m_scroll;
};

} // namespace lumaroq
