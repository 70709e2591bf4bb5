#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace lumaroq {

class AppServices;
class SignedInScope;

struct WelcomeGateOptions {
    // The signed-in home.
    std::function<QWidget *(SignedInScope &scope, QWidget *parent)> home;
    // The connections page, pushed over the home after "Connect products".
    std::function<QWidget *(SignedInScope &scope)> connections;
};

// Shows the welcome page the first time a user signs in on this PC, else the home. The flag is read
// once per gate; either button writes it and shows the home, "Connect products" then opens the
// connections page over it.
class WelcomeGate : public QWidget {
    Q_OBJECT
public:
    using Options = WelcomeGateOptions;

    WelcomeGate(SignedInScope &scope, Options options, QWidget *parent = nullptr);

    // None while the flag is being read.
    std::optional<bool> seen() const { return m_seen; }
    QWidget *home() const { return m_home; }

private:
    void show(bool seen);
    void done(bool connect);

    SignedInScope &m_scope;
    Options m_options;
    std::optional<bool> m_seen;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_home;
    QPointer<QWidget> m_welcome;
};

} // namespace lumaroq
