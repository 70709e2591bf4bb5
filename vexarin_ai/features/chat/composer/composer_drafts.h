#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class VexarinSession;
struct VexarinSignOutContext;

namespace lumaroq {

// What one composer would lose if its session ended now.
struct ComposerDraft {
    QString text;
    // The conversation the composer belongs to; none for a new chat (the home's composer).
    std::optional<QString> conversationId;
    // A send of this text had not reached the service yet.
    bool sending = false;
    // The composer was on screen.
    bool shown = false;
};

// The texts that a session which the service ended took away from the composers, kept for their
// account until it signs in again. When the session ends as expired, every composer that has
// registered a source is asked for its draft and the one the user was in is kept: a send that had
// not reached the service first, then one on screen, then the one registered last. One draft per
// account; a newer one replaces it. Any other sign-out keeps nothing.
//
// Only in memory and only for the account that wrote it: a draft is given (once) to a composer of
// the same account and the same conversation, never to another account; an account without an id
// keeps none. Lives with the composition root, across sessions.
class ComposerDrafts : public QObject {
    Q_OBJECT
public:
    using Source = std::function<std::optional<ComposerDraft>()>;

    explicit ComposerDrafts(VexarinSession &session, QObject *parent = nullptr);

    // A composer that may hold a draft; the returned function removes it again.
    std::function<void()> addSource(Source source);

    // The draft kept for the signed-in account, without taking it; none when signed out.
    std::optional<ComposerDraft> pending() const;
    // The signed-in account's draft when it belongs to that conversation (none: a new chat); it is
    // given once.
    std::optional<QString> take(const std::optional<QString> &conversationId);

private:
    void keep(const VexarinSignOutContext &context);
    std::optional<QString> accountId() const;

    VexarinSession &m_session;
    std::vector<std::pair<quint64, Source>> m_sources;
    quint64 m_nextSource = 0;
    std::map<QString, ComposerDraft> m_drafts; // by account id
};

} // namespace lumaroq
