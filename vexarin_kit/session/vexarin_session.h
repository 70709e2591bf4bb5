#pragma once

#include "vexarin_kit/api/vexarin_credential_source.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/session/vexarin_key_value_store.h"
#include "vexarin_kit/session/vexarin_sign_out_context.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct VexarinSessionOptions {
    // None keeps the credential in memory only.
    std::shared_ptr<VexarinKeyValueStore> store;
    // The time each cleaner is allowed before the sign-out moves on.
    std::chrono::milliseconds cleanerTimeout = std::chrono::seconds(8);
};

// The signed-in state: the one current credential, persisted in the store under one key. A
// sign-out clears it at once and then runs the registered cleaners, each bounded, so that a dead
// network never keeps the user signed in. `generation` changes whenever everything that belongs to
// one signed-in user must be rebuilt (restore, sign-in, sign-out), but not on a token refresh.
//
// All calls run on one thread.
class VexarinSession : public QObject, public VexarinCredentialSource {
    Q_OBJECT
public:
    using Options = VexarinSessionOptions;

    static constexpr const char *storageKey = "vexarin.session.credential";

    explicit VexarinSession(Options options = {}, QObject *parent = nullptr);
    ~VexarinSession() override;

    const std::shared_ptr<VexarinKeyValueStore> &store() const { return m_store; }
    int generation() const { return m_generation; }

    // Reads the stored credential; a value that cannot be read is deleted and the session stays
    // signed out. A failure of the store's read (or of that delete) reaches the caller.
    QCoro::Task<> restore();
    // Makes the credential current, signing the previous account out first when it differs. A
    // failed write reaches the caller and leaves the current credential as it was.
    QCoro::Task<> signIn(VexarinCredentialPtr credential);
    // Clears the credential at once and runs the cleaners; completes when they have run. While one
    // runs, every call gives that same sign-out (its reason stands).
    VexarinSharedFuture<void> signOut(VexarinSignOutReason reason = VexarinSignOutReason::userRequested);

    // Registers a cleaner of the remote phase; the returned function removes it again.
    std::function<void()> addCleaner(VexarinCleaner cleaner);

    VexarinCredentialPtr credential() const override { return m_credential; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr credential) override;
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential) override;

    // After this, no changed() is emitted.
    void dispose() { m_disposed = true; }

signals:
    // A sign-out has begun: emitted synchronously as the credential is cleared, before changed(), so
    // that what belongs to the ending session (a text typed and not yet sent) can still be taken
    // from the views that show it.
    void signingOut(const VexarinSignOutContext &context);
    void changed();

private:
    struct Cleaner {
        quint64 id = 0;
        VexarinCleanupPhase phase = VexarinCleanupPhase::remote;
        VexarinCleaner run;
    };

    void notify()
    {
        if (!m_disposed)
            emit changed();
    }
    QCoro::Task<> runCleanup(VexarinSignOutContext context, VexarinSharedFuture<void> deletion);

    std::shared_ptr<VexarinKeyValueStore> m_store;
    std::chrono::milliseconds m_cleanerTimeout;
    std::vector<Cleaner> m_cleaners;
    quint64 m_nextCleanerId = 0;
    VexarinCredentialPtr m_credential;
    int m_generation = 0;
    VexarinSharedFuture<void> m_signOut;
    bool m_disposed = false;
};
