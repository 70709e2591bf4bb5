#include "vexarin_ai/features/chat/composer/composer_drafts.h"

#include "vexarin_kit/session/vexarin_session.h"

namespace lumaroq {

ComposerDrafts::ComposerDrafts(VexarinSession &session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(&session, &VexarinSession::signingOut, this, &ComposerDrafts::keep);
}

std::function<void()> ComposerDrafts::addSource(Source source)
{
    const quint64 id = ++m_nextSource;
    m_sources.emplace_back(id, std::move(source));
    return [self = QPointer<ComposerDrafts>(this), id] {
        if (self)
            std::erase_if(self->m_sources, [id](const auto &entry) { return entry.first == id; });
    };
}

void ComposerDrafts::keep(const VexarinSignOutContext &context)
{
    if (context.reason != VexarinSignOutReason::expired || !context.credential || !context.credential->accountId)
        return;
    std::optional<ComposerDraft> best;
    const auto rank = [](const ComposerDraft &d) { return (d.sending ? 2 : 0) + (d.shown ? 1 : 0); };
    // A copy: a source may go while it is asked.
    const auto sources = m_sources;
    for (const auto &[id, source] : sources) {
        std::optional<ComposerDraft> draft = source ? source() : std::nullopt;
        if (!draft || draft->text.trimmed().isEmpty())
            continue;
        if (!best || rank(*draft) >= rank(*best))
            best = std::move(draft);
    }
    if (best)
        m_drafts[*context.credential->accountId] = std::move(*best);
}

std::optional<QString> ComposerDrafts::accountId() const
{
    const auto credential = m_session.credential();
    return credential ? credential->accountId : std::nullopt;
}

std::optional<ComposerDraft> ComposerDrafts::pending() const
{
    const auto account = accountId();
    if (!account)
        return std::nullopt;
    const auto it = m_drafts.find(*account);
    if (it == m_drafts.end())
        return std::nullopt;
    return it->second;
}

std::optional<QString> ComposerDrafts::take(const std::optional<QString> &conversationId)
{
    const auto account = accountId();
    if (!account)
        return std::nullopt;
    const auto it = m_drafts.find(*account);
    if (it == m_drafts.end() || it->second.conversationId != conversationId)
        return std::nullopt;
    QString text = std::move(it->second.text);
    m_drafts.erase(it);
    return text;
}

} // namespace lumaroq
