#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace lumaroq {

class SignedInScope;

// The signed-in home for now: who is signed in, the balance and plan, and Sign out. It reads the
// account summary at once, so the summary starts loading as soon as the home is shown.
//
// Key texts: "signed-in-page", "signed-in-name", "sign-out".
class SignedInPage : public QWidget {
    Q_OBJECT
public:
    explicit SignedInPage(SignedInScope &scope, QWidget *parent = nullptr);

private:
    void rebuild();

    SignedInScope &m_scope;
    QLabel *m_name;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
};

} // namespace lumaroq
