#pragma once

#include <QWidget>

class QLabel;

namespace lumaroq {

class ChatPage;
class SignedInScope;
struct ChatViewContext;

// What a chat of the signed-in account finds above it: the account's catalogue, bridge and
// connection names, the UI's texts and the service's transcription.
ChatViewContext chatViewContextOf(SignedInScope &scope);

// The signed-in home for now: a bar with who is signed in and Sign out over a chat page for a new
// chat. It reads the account summary at once, so the summary starts loading as soon as the home
// is shown.
//
// Key texts: "signed-in-page", "signed-in-name", "sign-out".
class SignedInPage : public QWidget {
    Q_OBJECT
public:
    explicit SignedInPage(SignedInScope &scope, QWidget *parent = nullptr);

    ChatPage *chat() const { return m_chat; }

private:
    void rebuild();

    SignedInScope &m_scope;
    QLabel *m_name;
    ChatPage *m_chat;
};

} // namespace lumaroq
