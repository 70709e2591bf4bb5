#include "vexarin_kit/session/vexarin_session.h"

#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcVexarinSession, "vexarin.session")

namespace {

QString key()
{
    return QString::fromLatin1(VexarinSession::storageKey);
}

// Arguments of a co_await expression are bound to names first: g++ 12 may destroy temporaries of
// such an expression twice.
QString storedText(const VexarinCredential &credential)
{
    return QString::fromStdString(credential.toJson().dump());
}

} // namespace

VexarinSession::VexarinSession(Options options, QObject *parent)
    : QObject(parent)
    , m_store(std::move(options.store))
    , m_cleanerTimeout(options.cleanerTimeout)
{
}

VexarinSession::~VexarinSession() = default;

QCoro::Task<> VexarinSession::restore()
{
    if (!m_store)
        co_return;
    QPointer<VexarinSession> self(this);
    auto store = m_store;
    const QString name = key();
    const auto value = co_await store->read(name);
    if (!value)
        co_return;
    const Json j = Json::parse(value->toStdString(), nullptr, false);
    auto credential = j.is_discarded() ? nullptr : VexarinCredential::fromJson(j);
    if (!credential) {
        qCWarning(lcVexarinSession) << "the stored credential cannot be read; it is deleted";
        co_await store->del(name);
        co_return;
    }
    if (!self)
        co_return;
    m_credential = std::move(credential);
    ++m_generation;
    notify();
}

QCoro::Task<> VexarinSession::signIn(VexarinCredentialPtr credential)
{
    if (!credential)
        throw std::invalid_argument("signIn needs a credential");
    QPointer<VexarinSession> self(this);
    if (m_signOut.isValid() && !m_signOut.isDone()) {
        auto running = m_signOut;
        co_await running;
        if (!self)
            co_return;
    }
    if (m_credential && m_credential->accountId != credential->accountId) {
        auto switching = signOut(VexarinSignOutReason::accountSwitch);
        co_await switching;
        if (!self)
            co_return;
    }
    if (m_store) {
        auto store = m_store;
        const QString name = key();
        const QString text = storedText(*credential);
        co_await store->write(name, text);
        if (!self)
            co_return;
    }
    m_credential = std::move(credential);
    ++m_generation;
    notify();
}

VexarinSharedFuture<void> VexarinSession::signOut(VexarinSignOutReason reason)
{
    if (m_signOut.isValid() && !m_signOut.isDone())
        return m_signOut;
    if (!m_credential)
        return VexarinSharedFuture<void>::start([]() -> QCoro::Task<> { co_return; }());

    VexarinSignOutContext context {std::move(m_credential), reason};
    m_credential.reset();
    ++m_generation;
    VexarinSharedFuture<void> deletion;
    if (m_store)
        deletion = VexarinSharedFuture<void>::start(m_store->del(key()));
    if (!m_disposed)
        emit signingOut(context);
    m_signOut = VexarinSharedFuture<void>::start(runCleanup(std::move(context), deletion));
    notify();
    return m_signOut;
}

QCoro::Task<> VexarinSession::runCleanup(VexarinSignOutContext context, VexarinSharedFuture<void> deletion)
{
    QPointer<VexarinSession> self(this);
    // The callers, and the listeners of the signed-out state, go first; clean-up is background work.
    const std::chrono::milliseconds now(0);
    co_await QCoro::sleepFor(now);
    if (deletion.isValid()) {
        try {
            co_await deletion;
        } catch (const std::exception &e) {
            qCWarning(lcVexarinSession) << "deleting the stored credential failed:" << e.what();
        }
    }
    for (const auto phase : {VexarinCleanupPhase::remote, VexarinCleanupPhase::local}) {
        if (!self)
            co_return;
        // A copy, so that a cleaner may add or remove cleaners without disturbing this run.
        std::vector<VexarinCleaner> batch;
        for (const auto &cleaner : m_cleaners) {
            if (cleaner.phase == phase)
                batch.push_back(cleaner.run);
        }
        const auto limit = m_cleanerTimeout;
        for (const auto &cleaner : batch) {
            try {
                auto running = VexarinSharedFuture<void>::start(cleaner(context));
                if (co_await running.waitFor(limit))
                    co_await running;
                else
                    qCWarning(lcVexarinSession) << "a sign-out cleaner ran out of time";
            } catch (const std::exception &e) {
                qCWarning(lcVexarinSession) << "a sign-out cleaner failed:" << e.what();
            } catch (...) {
                qCWarning(lcVexarinSession) << "a sign-out cleaner failed";
            }
        }
    }
}

std::function<void()> VexarinSession::addCleaner(VexarinCleaner cleaner)
{
    const quint64 id = ++m_nextCleanerId;
    m_cleaners.push_back({id, VexarinCleanupPhase::remote, std::move(cleaner)});
    return [self = QPointer<VexarinSession>(this), id] {
        if (!self)
            return;
        std::erase_if(self->m_cleaners, [id](const Cleaner &c) { return c.id == id; });
    };
}

QCoro::Task<> VexarinSession::credentialRejected(VexarinCredentialPtr credential)
{
    if (!credential || credential != m_credential)
        co_return;
    auto running = signOut(VexarinSignOutReason::expired);
    co_await running;
}

QCoro::Task<> VexarinSession::credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential)
{
    if (!oldCredential || !newCredential || oldCredential != m_credential)
        co_return;
    QPointer<VexarinSession> self(this);
    auto store = m_store;
    const QString name = key();
    if (store) {
        const QString text = storedText(*newCredential);
        co_await store->write(name, text);
        if (!self)
            co_return;
    }
    if (m_credential == oldCredential) {
        m_credential = std::move(newCredential);
        notify();
        co_return;
    }
    // Signed out while writing: the refreshed credential must not outlive the sign-out.
    if (!m_credential && store)
        co_await store->del(name);
}
